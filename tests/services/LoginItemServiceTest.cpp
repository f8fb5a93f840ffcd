/*
 * Checks that starting at login is switched by one desktop entry in the user's autostart folder.
 * The fixture points XDG_CONFIG_HOME at a temporary tree, so the service works on real files
 * there, and tests write or read the entry behind its back. The table tests cover the two text
 * rules underneath: when an entry counts as switched on, and how a program path is written into
 * Exec.
 */
#include "services/LoginItemService.h"
#include "services/AutostartDesktopEntry.h"

#include "ScopedEnvironmentVariable.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QString program = QStringLiteral("/opt/Quorvel/bin/quorvel");

class LoginItemServiceTest : public ::testing::Test
{
protected:
    // The order of the members matters: the directory exists before the variable names it, and the
    // variable is set before defaultEntryPath is called. Otherwise the service would work on the
    // autostart folder of whoever runs the tests.
    LoginItemServiceTest()
        : m_configuration(m_tree.makeDirectory(QStringLiteral("config"))),
          m_environment("XDG_CONFIG_HOME", m_configuration.toUtf8()),
          m_entryRelative(QStringLiteral("config/autostart/com.tessmark.Quorvel.desktop")),
          m_service(LoginItemService::defaultEntryPath(), program)
    {
    }

    test::TemporaryTree m_tree;
    QString m_configuration;
    test::ScopedEnvironmentVariable m_environment;
    QString m_entryRelative;
    LoginItemService m_service;
};

TEST_F(LoginItemServiceTest, SwitchesThroughTheUsersAutostartEntry)
{
    EXPECT_EQ(m_service.entryPath(), m_tree.path(m_entryRelative));
    EXPECT_EQ(m_service.state(), LoginItemState::disabled);

    ASSERT_TRUE(m_service.setEnabled(true));
    EXPECT_EQ(m_service.state(), LoginItemState::enabled);
    EXPECT_TRUE(m_service.isEnabled());
    const QByteArray entry = m_tree.read(m_entryRelative);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=/opt/Quorvel/bin/quorvel\n")) << entry.toStdString();
    EXPECT_TRUE(AutostartDesktopEntry::startsAtLogin(entry));
    // Hidden files are listed too, so a temporary file left over from writing would show up here.
    EXPECT_EQ(QDir(m_tree.path(QStringLiteral("config/autostart")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("com.tessmark.Quorvel.desktop")})
        << "only the entry is left in the folder";

    // Switching off deletes the file; it does not leave an entry marked as hidden.
    ASSERT_TRUE(m_service.setEnabled(false));
    EXPECT_FALSE(m_tree.exists(m_entryRelative));
    EXPECT_EQ(m_service.state(), LoginItemState::disabled);
}

TEST_F(LoginItemServiceTest, EnablingWhatIsEnabledOrDisablingWhatIsOffChangesNothing)
{
    // The state depends on the entry's switches, not on its program: this Exec differs from the
    // service's own and still counts as enabled. Rewriting it would lose the user's comment and
    // the --quiet option.
    const QByteArray ownEntry = "[Desktop Entry]\n# kept by hand\nType=Application\nExec=/usr/bin/quorvel --quiet\n";
    m_tree.writeFile(m_entryRelative, ownEntry);
    ASSERT_EQ(m_service.state(), LoginItemState::enabled);
    ASSERT_TRUE(m_service.setEnabled(true));
    EXPECT_EQ(m_tree.read(m_entryRelative), ownEntry) << "an enabled entry is not rewritten";

    // Already off through Hidden=true, so disabling has nothing to do, and deleting the file would
    // throw away the user's own choice.
    const QByteArray switchedOff = "[Desktop Entry]\nType=Application\nExec=quorvel\nHidden=true\n";
    m_tree.writeFile(m_entryRelative, switchedOff);
    ASSERT_EQ(m_service.state(), LoginItemState::disabled);
    ASSERT_TRUE(m_service.setEnabled(false));
    EXPECT_EQ(m_tree.read(m_entryRelative), switchedOff) << "an entry the user switched off is left alone";

    // The folder goes as well, to show that disabling does not create it again.
    ASSERT_TRUE(QFile::remove(m_tree.path(m_entryRelative)));
    ASSERT_TRUE(QDir(m_tree.path(QStringLiteral("config/autostart"))).removeRecursively());
    ASSERT_TRUE(m_service.setEnabled(false));
    EXPECT_FALSE(m_tree.exists(QStringLiteral("config/autostart"))) << "never registered: nothing is created";
}

TEST_F(LoginItemServiceTest, EnablingReplacesAnEntryThatWasSwitchedOff)
{
    // The opposite of the case above: enabling must act on an entry that is present but switched
    // off, and the old Exec gives way to the current program path.
    m_tree.writeFile(m_entryRelative, "[Desktop Entry]\nType=Application\nExec=old\nX-GNOME-Autostart-enabled=false\n");
    ASSERT_EQ(m_service.state(), LoginItemState::disabled);
    ASSERT_TRUE(m_service.setEnabled(true));
    EXPECT_EQ(m_service.state(), LoginItemState::enabled);
    EXPECT_TRUE(m_tree.read(m_entryRelative).contains("\nExec=/opt/Quorvel/bin/quorvel\n"));
}

TEST(AutostartDesktopEntryTest, SwitchedOffEntriesDoNotStartAtLogin)
{
    // Either Hidden=true or X-GNOME-Autostart-enabled=false switches an entry off, but only inside
    // the [Desktop Entry] group and not in a comment. Spaces around the equals sign and CRLF line
    // ends do not hide the key. Without the main group nothing starts, even if an Exec line is
    // there.
    const struct
    {
        const char* name;
        QByteArray contents;
        bool starts;
    } rows[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=quorvel\n", true},
        {"hidden", "[Desktop Entry]\nExec=quorvel\nHidden=true\n", false},
        {"hidden with spaces and CRLF", "[Desktop Entry]\r\nExec=quorvel\r\nHidden = true\r\n", false},
        {"hidden false", "[Desktop Entry]\nExec=quorvel\nHidden=false\n", true},
        {"GNOME switch off", "[Desktop Entry]\nExec=quorvel\nX-GNOME-Autostart-enabled=false\n", false},
        {"GNOME switch on", "[Desktop Entry]\nExec=quorvel\nX-GNOME-Autostart-enabled=true\n", true},
        {"hidden only in an action group", "[Desktop Entry]\nExec=quorvel\n[Desktop Action x]\nHidden=true\n", true},
        {"commented out", "[Desktop Entry]\nExec=quorvel\n# Hidden=true\n", true},
        {"no main group", "Exec=quorvel\n", false},
        {"empty", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AutostartDesktopEntry::startsAtLogin(row.contents), row.starts);
    }
}

TEST(AutostartDesktopEntryTest, ExecQuotesAndEscapesTheProgramPath)
{
    // Two layers of escaping apply in turn. Quoting puts a backslash before a dollar sign,
    // backtick, double quote or backslash; the rules for string values then double each backslash.
    // A dollar sign so ends up behind two backslashes, and a single backslash becomes four. Tab
    // and line break get just the second layer, as \t and \n. A percent sign is doubled because it
    // starts a field code, and needs no quotes by itself.
    const struct
    {
        QString program;
        QString exec;
    } rows[] = {
        {QStringLiteral("/usr/bin/quorvel"), QStringLiteral("/usr/bin/quorvel")},
        {QStringLiteral("/opt/My Apps/quorvel"), QStringLiteral("\"/opt/My Apps/quorvel\"")},
        {QStringLiteral("/opt/it's/quorvel"), QStringLiteral("\"/opt/it's/quorvel\"")},
        {QStringLiteral("/opt/$HOME/q`x`"), QStringLiteral("\"/opt/\\\\$HOME/q\\\\`x\\\\`\"")},
        {QStringLiteral("/opt/say \"hi\"/q"), QStringLiteral("\"/opt/say \\\\\"hi\\\\\"/q\"")},
        {QStringLiteral("/opt/back\\slash/q"), QStringLiteral("\"/opt/back\\\\\\\\slash/q\"")},
        {QStringLiteral("/opt/100%/q"), QStringLiteral("/opt/100%%/q")},
        {QStringLiteral("/opt/a b%c/q"), QStringLiteral("\"/opt/a b%%c/q\"")},
        {QStringLiteral("/opt/tab\there/q"), QStringLiteral("\"/opt/tab\\there/q\"")},
        {QStringLiteral("/opt/line\nbreak/q"), QStringLiteral("\"/opt/line\\nbreak/q\"")},
        {QStringLiteral("/opt/下载/q"), QStringLiteral("/opt/下载/q")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program.toStdString());
        EXPECT_EQ(AutostartDesktopEntry::execValue(row.program), row.exec);
    }
}

TEST_F(LoginItemServiceTest, UnavailableOrUnwritableEntriesReportClearly)
{
    // An empty entry path leaves the service without a place to write: enabling is an error,
    // disabling is not.
    LoginItemService nowhere({}, program);
    EXPECT_EQ(nowhere.state(), LoginItemState::unavailable);
    const auto refused = nowhere.setEnabled(true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LoginItemError::Kind::unavailable);
    EXPECT_TRUE(nowhere.setEnabled(false)) << "nothing is registered, so there is nothing to remove";

    // A file where the autostart folder should be: nothing can be written, and the file stays.
    m_tree.writeFile(QStringLiteral("config/autostart"), "not a folder");
    const auto failed = m_service.setEnabled(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, LoginItemError::Kind::writeFailed);
    // Only the start of the message is compared, up to and including the path.
    EXPECT_TRUE(failed.error().description().startsWith(QStringLiteral("Unable to write the autostart entry at ") +
                                                        m_service.entryPath()))
        << failed.error().description().toStdString();
    EXPECT_EQ(m_tree.read(QStringLiteral("config/autostart")), QByteArray("not a folder"));
}

TEST_F(LoginItemServiceTest, AFolderInTheEntrysPlaceIsNeitherReadNorRemoved)
{
    m_tree.makeDirectory(m_entryRelative);
    EXPECT_EQ(m_service.state(), LoginItemState::unavailable);
    // Disabling succeeds because a folder is no registered entry, and the next check shows that it
    // was left in place.
    EXPECT_TRUE(m_service.setEnabled(false));
    EXPECT_TRUE(QFileInfo(m_tree.path(m_entryRelative)).isDir());
}

} // namespace
} // namespace quorvel
