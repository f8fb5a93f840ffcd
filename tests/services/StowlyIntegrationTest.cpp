/*
 * Checks how a desktop entry decides whether the companion program can be used and how its Exec
 * line becomes an argument list. The fixture points the XDG data variables at temporary folders,
 * and writeEntry() puts an entry where availability() will look. Some tests parse command lines
 * directly and start nothing. The last ones go the whole way: launch() takes an entry's path and a
 * file, and a small recorder program shows which arguments really arrived.
 */
#include "services/DesktopEntry.h"
#include "services/StowlyIntegrationContract.h"

#include "ScopedEnvironmentVariable.h"
#include "platform/PosixPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using Kind = StowlyIntegrationAvailability::Kind;

// Two XDG data directories of their own: a user one and a system one.
class StowlyIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        ASSERT_TRUE(QDir().mkpath(userApplications()));
        ASSERT_TRUE(QDir().mkpath(systemApplications()));
    }

    // Lies below the folder given as XDG_DATA_HOME; entries are looked up in its "applications"
    // subfolder. The system folder has the same layout below XDG_DATA_DIRS.
    [[nodiscard]] QString userApplications() const { return m_directory.path() + u"/user/applications"_s; }
    [[nodiscard]] QString systemApplications() const { return m_directory.path() + u"/system/applications"_s; }

    QString writeEntry(const QString& folder, const QByteArray& contents)
    {
        const QString path = folder + u'/' + StowlyIntegrationContract::desktopEntryFileName;
        QFile file(path);
        // Truncating matters because the table tests write the same file again for each row, and a
        // shorter entry must not keep the tail of a longer one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    QTemporaryDir m_directory;
    // Declared after m_directory, since its value is made from that path, and restored before the
    // folder is removed. Replacing both variables keeps entries installed on the machine out of
    // the results.
    test::ScopedEnvironmentVariable m_dataHome{"XDG_DATA_HOME", (m_directory.path() + u"/user"_s).toUtf8()};
    test::ScopedEnvironmentVariable m_dataDirs{"XDG_DATA_DIRS", (m_directory.path() + u"/system"_s).toUtf8()};
};

TEST_F(StowlyIntegrationTest, ReadyOnlyWithAPositiveIntegerVersionAndAFileTakingCommand)
{
    struct Row
    {
        const char* name;
        QByteArray entry;
        Kind kind;
    };
    // Ends inside the [Desktop Entry] group, so a key appended to it belongs there unless the row
    // opens another group first.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Stowly\nExec=stowly %F\n";
    // An entry that exists but lacks a usable version or a file-taking command asks for an update;
    // a hidden one counts as not installed. A version must be a whole number above 0 under the
    // plain key of the main group, so 1.5, a localised [de] key and a key in another group do not
    // count. Spaces around the equals sign are allowed.
    const QList<Row> rows{
        {"version 1", head + "X-StowlyExternalFileImportVersion=1\n", Kind::ready},
        {"version 12", head + "X-StowlyExternalFileImportVersion = 12\n", Kind::ready},
        {"version 0", head + "X-StowlyExternalFileImportVersion=0\n", Kind::updateRequired},
        {"negative", head + "X-StowlyExternalFileImportVersion=-3\n", Kind::updateRequired},
        {"not a number", head + "X-StowlyExternalFileImportVersion=one\n", Kind::updateRequired},
        {"fraction", head + "X-StowlyExternalFileImportVersion=1.5\n", Kind::updateRequired},
        {"empty", head + "X-StowlyExternalFileImportVersion=\n", Kind::updateRequired},
        {"missing key", head, Kind::updateRequired},
        {"only localised", head + "X-StowlyExternalFileImportVersion[de]=1\n", Kind::updateRequired},
        {"in another group", head + "[Desktop Action import]\nX-StowlyExternalFileImportVersion=1\n",
         Kind::updateRequired},
        {"command takes no files", "[Desktop Entry]\nExec=stowly\nX-StowlyExternalFileImportVersion=1\n",
         Kind::updateRequired},
        {"no main group", "[Something]\nExec=stowly %F\nX-StowlyExternalFileImportVersion=1\n", Kind::updateRequired},
        {"not UTF-8", head + "Comment=\xff\xfe\nX-StowlyExternalFileImportVersion=1\n", Kind::updateRequired},
        {"hidden", head + "Hidden=true\nX-StowlyExternalFileImportVersion=1\n", Kind::notInstalled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeEntry(userApplications(), row.entry);
        const StowlyIntegrationAvailability availability = StowlyIntegrationContract::availability();
        EXPECT_EQ(availability.kind, row.kind);
        if (row.kind == Kind::ready) {
            EXPECT_EQ(availability.applicationPath, path);
        }
    }
    // The last row leaves its hidden entry behind. Removing it tests the case of no file at all,
    // which gives the same result.
    ASSERT_TRUE(QFile::remove(userApplications() + u'/' + StowlyIntegrationContract::desktopEntryFileName));
    EXPECT_EQ(StowlyIntegrationContract::availability(), StowlyIntegrationAvailability::notInstalled());
}

TEST_F(StowlyIntegrationTest, TheUserEntryOverridesTheSystemOne)
{
    const QString system =
        writeEntry(systemApplications(), "[Desktop Entry]\nExec=stowly %U\nX-StowlyExternalFileImportVersion=2\n");
    // The comparison includes the path, so it also proves that the entry was found in the system
    // folder.
    EXPECT_EQ(StowlyIntegrationContract::availability(), StowlyIntegrationAvailability::ready(system));
    writeEntry(userApplications(), "[Desktop Entry]\nExec=stowly %U\nX-StowlyExternalFileImportVersion=0\n");
    // The user entry hides the system one even though its version 0 is unusable and the hidden
    // entry's version 2 would do; there is no fallback.
    EXPECT_EQ(StowlyIntegrationContract::availability().kind, Kind::updateRequired);
}

TEST(DesktopEntryCommand, FieldCodesAndQuotingBecomeOneArgumentEach)
{
    struct Row
    {
        const char* name;
        QByteArray exec;
        // Empty when the command line must be refused as a whole.
        std::optional<QStringList> arguments;
    };
    // Spaces, both kinds of quotes and a dollar sign, all of which have to arrive untouched within
    // one argument.
    const QString file = u"/d/it's a \"file\" $HOME.txt"_s;
    // The same path as a URL: spaces and double quotes are percent-encoded, the apostrophe and the
    // dollar sign stay as they are.
    const QString url = u"file:///d/it's%20a%20%22file%22%20$HOME.txt"_s;
    // Key-file escapes are undone before the quoting: four backslashes become two, and the quoting
    // turns these into one. In the same way \s becomes a space that ends the quoted word, so x is
    // an argument of its own. %i yields two arguments, %d leaves an empty one, and a semicolon is
    // ordinary text because no shell is involved.
    const QList<Row> rows{
        {"list of paths", "stowly %F", QStringList{u"stowly"_s, file}},
        {"one path", "stowly --import %f", QStringList{u"stowly"_s, u"--import"_s, file}},
        {"inline path", "stowly --file=%f", QStringList{u"stowly"_s, u"--file="_s + file}},
        {"URLs", "stowly %U", QStringList{u"stowly"_s, url}},
        {"one URL", "stowly %u", QStringList{u"stowly"_s, url}},
        {"quoted program", R"("/opt/Stowly App/bin/stowly" %f)", QStringList{u"/opt/Stowly App/bin/stowly"_s, file}},
        {"quote escapes", R"(stowly "a \"b\" \$c \\\\d \`e" %f)",
         QStringList{u"stowly"_s, uR"(a "b" $c \d `e)"_s, file}},
        {"key-file escapes", R"(stowly "two\\\\slashes"\sx %f)",
         QStringList{u"stowly"_s, uR"(two\slashes)"_s, u"x"_s, file}},
        {"percent", "stowly 100%% %f", QStringList{u"stowly"_s, u"100%"_s, file}},
        {"no expansion when quoted", R"(stowly "%f" %f)", QStringList{u"stowly"_s, u"%f"_s, file}},
        {"icon and name", "stowly %i %c %f",
         QStringList{u"stowly"_s, u"--icon"_s, u"stowly-icon"_s, u"Stowly"_s, file}},
        {"deprecated codes dropped", "stowly %d %f", QStringList{u"stowly"_s, QString(), file}},
        {"no shell", "stowly %f; rm -rf ~", QStringList{u"stowly"_s, file + u';', u"rm"_s, u"-rf"_s, u"~"_s}},
        {"unterminated quote", R"(stowly "abc %f)", std::nullopt},
        {"invalid escape", R"(stowly "\q" %f)", std::nullopt},
        {"unknown code", "stowly %z %f", std::nullopt},
        {"list code inside a word", "stowly --files=%F", std::nullopt},
        {"lone percent", "stowly %f %", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Name and Icon are there for %c and %i to expand to.
        const auto entry =
            DesktopEntry::parse("[Desktop Entry]\nName=Stowly\nIcon=stowly-icon\nExec=" + row.exec + "\n", u"/e"_s);
        ASSERT_TRUE(entry.has_value());
        const auto command = entry->commandForFile(file);
        // Must be an ASSERT, as both optionals are dereferenced below; the message shows the
        // arguments of a command that should have been refused.
        ASSERT_EQ(command.has_value(), row.arguments.has_value())
            << command.value_or(QStringList()).join(u'|').toStdString();
        if (command) {
            EXPECT_EQ(*command, *row.arguments);
        }
    }
}

TEST(StowlyIntegrationContract, NormalisedUrlsAreLocalStandardisedAndUnique)
{
    // Six addresses come down to two. The https one and the one without a path are dropped, "."
    // and ".." are resolved and a trailing slash is removed. What then equals an earlier address
    // is left out, and the order of first appearance stays.
    const QList<QUrl> given{
        QUrl::fromLocalFile(u"/d/a.txt"_s),
        QUrl(u"https://example.com/a.txt"_s),
        QUrl::fromLocalFile(u"/d/./a.txt"_s),
        QUrl::fromLocalFile(u"/d/sub/../b.txt"_s),
        QUrl(u"file:"_s),
        QUrl::fromLocalFile(u"/d/b.txt/"_s),
    };
    EXPECT_EQ(StowlyIntegrationContract::normalizedFileURLs(given),
              (QList<QUrl>{QUrl::fromLocalFile(u"/d/a.txt"_s), QUrl::fromLocalFile(u"/d/b.txt"_s)}));
}

TEST_F(StowlyIntegrationTest, TheHandOffStartsTheCompanionWithExactlyThePathsGiven)
{
    const QString record = m_directory.path() + u"/received"_s;
    // The path of the recorder comes from a macro set by the build.
    const QString recorder = QStringLiteral(QUORVEL_ARGUMENT_RECORDER);
    // Quoted as the desktop-entry rules require: the recorder and the record may contain anything.
    const auto quoted = [](QString text) {
        // Backslashes are doubled first. Done later, this would also double those just added
        // before quotes, dollar signs and backticks.
        text.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'$', u"\\$"_s).replace(u'`', u"\\`"_s);
        return u'"' + text + u'"';
    };
    QString exec = quoted(recorder) + u' ' + quoted(record) + u" %F"_s;
    // Comes after the quoting because the reader undoes it first. A dollar sign in a path becomes
    // \$ through the quoting and \\$ here.
    exec.replace(u'\\', u"\\\\"_s); // the key-file escape of the value itself
    const QString entry = writeEntry(userApplications(), "[Desktop Entry]\nType=Application\nExec=" + exec.toUtf8() +
                                                             "\nX-StowlyExternalFileImportVersion=1\n");
    ASSERT_TRUE(StowlyIntegrationContract::availability().isReady());

    // The names hold what a shell or careless splitting would change: a space, quotes, a variable,
    // a command in backticks and a backslash.
    const QStringList files{m_directory.path() + u"/two words.pdf"_s, m_directory.path() + u"/say \"hi\".txt"_s,
                            m_directory.path() + u"/$HOME and `id`.zip"_s, m_directory.path() + u"/back\\slash'.txt"_s};
    for (const QString& file : files)
        ASSERT_TRUE(StowlyIntegrationContract::launch(entry, file)) << file.toStdString();

    // The recorder is expected to end each path with a zero byte, which cannot occur inside a path
    // and so separates them without doubt.
    QByteArray expected;
    for (const QString& file : files)
        expected += file.toUtf8() + '\0';
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Opened anew at each poll. Until the first recorder has created the file, opening
            // fails and counts as nothing received.
            QFile file(record);
            received = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return received.size() >= expected.size();
        },
        10000));
    // Each launch runs separately, so the order of the records is not fixed.
    QList<QByteArray> receivedPaths = received.split('\0');
    // The text ends in a zero byte, so splitting leaves an empty piece at the end that is no path.
    receivedPaths.removeLast();
    std::sort(receivedPaths.begin(), receivedPaths.end());
    QList<QByteArray> expectedPaths = expected.split('\0');
    expectedPaths.removeLast();
    std::sort(expectedPaths.begin(), expectedPaths.end());
    EXPECT_EQ(receivedPaths, expectedPaths);
}

TEST_F(StowlyIntegrationTest, AProgramThatCannotStartIsReported)
{
    const QString entry = writeEntry(
        userApplications(), "[Desktop Entry]\nExec=/nonexistent/stowly %f\nX-StowlyExternalFileImportVersion=1\n");
    // The entry itself is well formed, so the failure shows when the program is started. The
    // launch must return it as an error that names the program, instead of reporting success.
    const auto launched = StowlyIntegrationContract::launch(entry, u"/d/a.txt"_s);
    ASSERT_FALSE(launched.has_value());
    EXPECT_TRUE(launched.error().contains(u"/nonexistent/stowly"_s)) << launched.error().toStdString();
}

} // namespace
} // namespace quorvel
