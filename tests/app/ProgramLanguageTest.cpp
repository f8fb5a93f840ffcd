/*
 * Runs the real program under several combinations of locale variables and checks which language
 * it answers in. A row holds the variables and the texts expected for them. speak() puts the
 * variables into a fresh sandbox before any run, because a started process keeps the environment
 * it was given. Help and usage errors must follow the row's language, while JSON output must not
 * change with it.
 */
#include "ProgramSandbox.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::ProgramSandbox;

// The first three strings are environment values and the last two are the output they must lead
// to.
struct LanguageRow
{
    // LANGUAGE is a priority list separated by colons and comes before the locale variables: with
    // en_GB:zh the answer is English although LC_ALL and LANG both name zh_CN.
    QString language;
    QString all;
    QString lang;
    QString usageLine;
    QString unknownCommand;
};

void speak(ProgramSandbox& sandbox, const LanguageRow& row)
{
    // Empty values are set on purpose. They replace whatever the machine running the tests has,
    // and an empty locale variable counts as unset, so a row with empty LANGUAGE and LC_ALL is
    // decided by LANG alone.
    sandbox.setEnvironmentVariable(u"LANGUAGE"_s, row.language);
    sandbox.setEnvironmentVariable(u"LC_ALL"_s, row.all);
    sandbox.setEnvironmentVariable(u"LC_MESSAGES"_s, QString());
    sandbox.setEnvironmentVariable(u"LANG"_s, row.lang);
}

const QString englishUsage = u"Usage: quorvel [--headless | --windowed]"_s;
const QString englishUnknown = u"quorvel: Unknown command 'organise'.\nTry 'quorvel --help'.\n"_s;
const QString chineseUsage = u"用法： quorvel [--headless | --windowed]"_s;
const QString chineseUnknown = u"quorvel: 未知的命令“organise”。\n运行 'quorvel --help' 查看用法。\n"_s;

// The texts written in English stay English where there is no translation (German here).
const LanguageRow languageRows[] = {
    {u""_s, u""_s, u"en_US.UTF-8"_s, englishUsage, englishUnknown},
    {u"zh_CN"_s, u""_s, u"C"_s, chineseUsage, chineseUnknown},
    {u"en_GB:zh"_s, u"zh_CN.UTF-8"_s, u"zh_CN.UTF-8"_s, englishUsage, englishUnknown},
    {u""_s, u"zh_TW.UTF-8"_s, u"en_US.UTF-8"_s, chineseUsage, chineseUnknown},
    {u""_s, u""_s, u"de_DE.UTF-8"_s, englishUsage, englishUnknown},
};

TEST(ProgramLanguage, HelpAndUsageErrorsSpeakTheDesktopsLanguage)
{
    for (const LanguageRow& row : languageRows) {
        SCOPED_TRACE((u"LANGUAGE="_s + row.language + u" LC_ALL="_s + row.all + u" LANG="_s + row.lang).toStdString());
        ProgramSandbox sandbox;
        speak(sandbox, row);
        ASSERT_TRUE(sandbox.isValid());

        const auto help = sandbox.run({u"--help"_s});
        EXPECT_EQ(help.exitCode, 0);
        // Only the first line is compared, so the rest of the help can grow without touching the
        // rows.
        EXPECT_EQ(help.out.section(u'\n', 0, 0), row.usageLine);
        // Option names and the exit codes' numbers are the same in every language.
        for (const QString& kept : {u"--organize-existing"_s, u"$XDG_RUNTIME_DIR/quorvel"_s, u"  3  "_s})
            EXPECT_TRUE(help.out.contains(kept)) << kept.toStdString();

        const auto unknown = sandbox.run({u"organise"_s});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_EQ(unknown.err, row.unknownCommand);
        EXPECT_TRUE(unknown.out.isEmpty());
    }
}

TEST(ProgramLanguage, JsonOutputIsTheSameInEveryLanguage)
{
    QStringList outputs;
    for (const LanguageRow& row : languageRows) {
        SCOPED_TRACE((u"LANGUAGE="_s + row.language + u" LANG="_s + row.lang).toStdString());
        ProgramSandbox sandbox;
        speak(sandbox, row);
        const auto settings = sandbox.run({u"settings"_s, u"--json"_s});
        ASSERT_EQ(settings.exitCode, 0) << settings.err.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(settings.out.toUtf8()).isObject()) << settings.out.toStdString();
        outputs.append(settings.out);
    }
    // Equal texts collapse into one entry, so a size of 1 means that all rows printed the same.
    // Each row had its own temporary folder, so a sandbox path in the output would show up here as
    // well.
    outputs.removeDuplicates();
    EXPECT_EQ(outputs.size(), 1) << outputs.join(u"\n---\n").toStdString();
}

} // namespace
} // namespace quorvel
