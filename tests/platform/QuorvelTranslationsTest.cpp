/*
 * Covers how a language is chosen from a preference list, how the desktop's environment variables
 * lead to that choice, and how long an installed translation lasts. The environment test starts a
 * child process per row; the child runs a single test of this same program and reports its
 * language back as text. Installation is observed from outside, through the LanguageChange events
 * the application object receives.
 */
#include "platform/QuorvelTranslations.h"
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Language = QuorvelTranslations::Language;

// Gives failures a readable name and serves as the wire format between child and parent, so both
// sides must use it.
QString languageName(Language language)
{
    switch (language) {
    case Language::english:
        return QStringLiteral("english");
    case Language::chinese:
        return QStringLiteral("chinese");
    case Language::asWritten:
        break;
    }
    return QStringLiteral("as-written");
}

TEST(QuorvelTranslationsTest, TakesTheFirstPreferredLanguageThatHasATranslation)
{
    // Entries are tried in order and unsupported ones passed over: "de-DE" and "de" are skipped
    // until "en-US" matches. Region and script do not matter, and both "-" and "_" separate them.
    // With no match the texts stay as written.
    const struct
    {
        QStringList preferred;
        Language expected;
    } rows[] = {
        {{QStringLiteral("en-GB"), QStringLiteral("zh")}, Language::english},
        {{QStringLiteral("zh-Hans-CN"), QStringLiteral("en")}, Language::chinese},
        {{QStringLiteral("zh_TW")}, Language::chinese},
        {{QStringLiteral("de-DE"), QStringLiteral("de"), QStringLiteral("en-US")}, Language::english},
        {{QStringLiteral("de-DE"), QStringLiteral("de")}, Language::asWritten},
        {{QStringLiteral("C")}, Language::asWritten},
        {{}, Language::asWritten},
        // Neither is a tag of English or Chinese.
        {{QStringLiteral("eng"), QStringLiteral("zha")}, Language::asWritten},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.preferred.join(u',').toStdString());
        EXPECT_EQ(languageName(QuorvelTranslations::languageFor(row.preferred)), languageName(row.expected));
    }
}

// The desktop's language is read once per process, so each environment gets a fresh process.
TEST(QuorvelTranslationsTest, FollowsTheDesktopsLanguageVariables)
{
    // LANGUAGE outranks LC_ALL, which outranks LC_MESSAGES, which outranks LANG. The first row
    // shows the top step: "en_GB:zh" wins over a Chinese LC_ALL and LANG.
    const struct
    {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        Language expected;
    } rows[] = {
        {"en_GB:zh", "zh_CN.UTF-8", "", "zh_CN.UTF-8", Language::english},
        {"zh_CN:en", "", "", "en_US.UTF-8", Language::chinese},
        {"", "zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::chinese},
        {"", "", "en_GB.UTF-8", "zh_CN.UTF-8", Language::english},
        {"", "", "", "zh_TW.UTF-8", Language::chinese},
        {"", "", "", "de_DE.UTF-8", Language::asWritten},
        {"", "", "", "C", Language::asWritten},
        {"", "", "", "", Language::asWritten},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("LANGUAGE=") + row.language + " LC_ALL=" + row.all + " LC_MESSAGES=" + row.messages +
                     " LANG=" + row.lang);
        // The name must match the suite and test defined below. All four variables are set in each
        // row, so none is inherited from the parent's own environment.
        const test::ChildTestRun child(QStringLiteral("QuorvelTranslationsChild.ReportsTheDesktopLanguage"),
                                       {{QStringLiteral("LANGUAGE"), QString::fromLatin1(row.language)},
                                        {QStringLiteral("LC_ALL"), QString::fromLatin1(row.all)},
                                        {QStringLiteral("LC_MESSAGES"), QString::fromLatin1(row.messages)},
                                        {QStringLiteral("LANG"), QString::fromLatin1(row.lang)}});
        ASSERT_TRUE(child.passed()) << child.output();
        EXPECT_EQ(child.reported(QStringLiteral("language")), QStringList{languageName(row.expected)});
    }
}

TEST(QuorvelTranslationsChild, ReportsTheDesktopLanguage)
{
    // In an ordinary run there is no parent to report to and no expected language, so the test
    // steps aside.
    if (!test::isChildRun())
        GTEST_SKIP() << "runs only as the child of QuorvelTranslationsTest.FollowsTheDesktopsLanguageVariables";
    test::reportToParent(QStringLiteral("language"), languageName(QuorvelTranslations::desktopLanguage()));
}

// Counts the application's language changes, which installing or removing a translation announces.
class LanguageChangeCounter : public QObject
{
public:
    // Needs an application object that already exists and that outlives the counter.
    LanguageChangeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~LanguageChangeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application also sees events meant for other objects, so only those
        // addressed to the application itself count.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        // Returning false lets the event go on to its receiver.
        return false;
    }
};

TEST(QuorvelTranslationsTest, InstallsTheBuiltInTranslationOnlyWhileItLives)
{
    // One change for installing and one for removing make 2, so half of it, 1, is due while the
    // object lives. As-written texts install nothing and stay at 0 throughout.
    const struct
    {
        Language language;
        int changes;
    } rows[] = {{Language::english, 2}, {Language::chinese, 2}, {Language::asWritten, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(languageName(row.language).toStdString());
        // Declared outside the inner scope so that it is still listening when the translation is
        // removed.
        LanguageChangeCounter counter;
        {
            const QuorvelTranslations translations(row.language);
            EXPECT_EQ(translations.language(), row.language);
            // Delivers LanguageChange events that are still queued, for whatever receiver, so the
            // count is settled before it is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            EXPECT_EQ(counter.count, row.changes / 2) << "installed";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        EXPECT_EQ(counter.count, row.changes) << "removed again";
    }
}

} // namespace
} // namespace quorvel
