/*
 * Checks identity strings made of a volume UUID and an inode number, from creation through parsing
 * to comparison. The first tests use files, folders and links in a temporary tree. Tests about
 * remembered volume UUIDs start child processes, because what a process has already looked up can
 * affect its later answers: the parent passes paths as parameters, and the child reports
 * identities back. The FileSystemIdentityChild tests are those child halves and skip themselves in
 * an ordinary run. The last tests work on text alone, covering the current and the legacy form.
 */
#include "core/FileSystemIdentity.h"
#include "core/FileCandidateScanner.h"
#include "platform/VolumeIdentity.h"
#include "support/ChildTestRun.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cerrno>
#include <cstring>

namespace quorvel {
namespace {

using FileSystemIdentity::identifier;

// Gives the inode by a route independent of the code under test. lstat reads a link itself rather
// than its target, and a failed call yields 0.
quint64 inodeOf(const QString& path)
{
    // The struct keyword is required because stat is also the name of a function; the empty braces
    // zero the fields.
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

TEST(FileSystemIdentityTest, IdentifiesFilesFoldersAndLinksByKind)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("photo.jpg"));
    const QString folder = tree.makeDirectory(QStringLiteral("Docs"));
    const QString fileLink = tree.makeSymbolicLink(QStringLiteral("link.jpg"), file);
    const QString folderLink = tree.makeSymbolicLink(QStringLiteral("DocsLink"), folder);

    // As used here, the second argument asks for a directory and the third accepts the path entry
    // itself, links included.
    const auto fileIdentity = identifier(file, false, false);
    ASSERT_TRUE(fileIdentity);
    static const QRegularExpression form(QStringLiteral("^v2:[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}:(\\d+)$"));
    const auto match = form.match(*fileIdentity);
    ASSERT_TRUE(match.hasMatch()) << fileIdentity->toStdString();
    // Group 1 is the repeated four-digit part of the UUID, so the inode is captured by group 2.
    EXPECT_EQ(match.captured(2).toULongLong(), inodeOf(file));
    EXPECT_EQ(identifier(file, false, false), fileIdentity) << "stable across calls";

    EXPECT_FALSE(identifier(file, true, false)) << "a file is not a directory";
    EXPECT_TRUE(identifier(folder, true, false));
    EXPECT_NE(identifier(folder, true, false), fileIdentity);

    EXPECT_FALSE(identifier(fileLink, false, false)) << "a link has no item identity";
    const auto linkEntry = identifier(fileLink, false, true);
    ASSERT_TRUE(linkEntry) << "but has a path-entry identity";
    EXPECT_NE(linkEntry, fileIdentity) << "the link itself, not its target";
    EXPECT_FALSE(identifier(folderLink, true, false)) << "a folder reached through a link has no directory identity";
    // Even the path-entry form, the most lenient one, needs an entry to exist.
    EXPECT_FALSE(identifier(tree.path(QStringLiteral("missing")), false, true));
}

TEST(FileSystemIdentityTest, ReplacedFolderChangesIdentity)
{
    test::TemporaryTree tree;
    const QString folder = tree.makeDirectory(QStringLiteral("Day 2024-05-03"));
    const QString keep = tree.makeDirectory(QStringLiteral("keep")); // keeps the old inode from being reused
    const auto before = identifier(folder, true, false);
    // The old folder lives on inside "keep" and holds its inode, so the folder made next at the
    // same path must get another one.
    ASSERT_TRUE(QDir().rename(folder, keep + QStringLiteral("/old")));
    tree.makeDirectory(QStringLiteral("Day 2024-05-03"));
    const auto after = identifier(folder, true, false);
    // Both must be present: an empty result on one side would also count as different and let the
    // comparison below pass for the wrong reason.
    ASSERT_TRUE(before && after);
    EXPECT_NE(before, after);
}

// Helper: identifies one path and then the file, and reports both identities.
TEST(FileSystemIdentityChild, IdentifiesAPathThenTheFile)
{
    if (!test::isChildRun())
        GTEST_SKIP() << "runs only as the child of FileSystemIdentityTest.FreshProcessesAgreeWhicheverPathComesFirst";
    // The order is the point of this helper. The first path is what fills the process's memory of
    // volumes, and the file is identified with that memory in place.
    const auto first = identifier(test::childParameter("QUORVEL_FIRST_PATH"), false, true);
    const auto file = identifier(test::childParameter("QUORVEL_FILE"), false, false);
    ASSERT_TRUE(first);
    ASSERT_TRUE(file);
    test::reportToParent(QStringLiteral("first"), *first);
    test::reportToParent(QStringLiteral("file"), *file);
}

// A process remembers volume UUIDs; whatever it met first must not shape the identities it gives.
TEST(FileSystemIdentityTest, FreshProcessesAgreeWhicheverPathComesFirst)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("photo.jpg"));
    // Each row is a different first encounter. The link to "/proc" matters most: following it
    // would bring in another file system's UUID, although the link itself lies on the tree's
    // volume.
    const struct
    {
        const char* label;
        QString path;
    } rows[] = {
        {"the file", file},
        {"a dangling link", tree.makeSymbolicLink(QStringLiteral("dangling"), tree.path(QStringLiteral("nowhere")))},
        {"a link into another file system", tree.makeSymbolicLink(QStringLiteral("proc"), QStringLiteral("/proc"))},
        {"a folder", tree.makeDirectory(QStringLiteral("Docs"))},
    };
    const auto expected = identifier(file, false, false);
    ASSERT_TRUE(expected);
    // Keeps everything up to and including the last colon: "v2:<uuid>:42" becomes "v2:<uuid>:",
    // the part shared by all entries of one volume.
    const QString volume = expected->first(expected->lastIndexOf(u':') + 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // A new process per row, since this one has already identified the file and would answer
        // from what it remembers.
        const test::ChildTestRun child(
            QStringLiteral("FileSystemIdentityChild.IdentifiesAPathThenTheFile"),
            {{QStringLiteral("QUORVEL_FIRST_PATH"), row.path}, {QStringLiteral("QUORVEL_FILE"), file}});
        ASSERT_TRUE(child.passed()) << child.output();
        const QStringList identities = child.reported(QStringLiteral("file"));
        const QStringList first = child.reported(QStringLiteral("first"));
        // Exactly one report of each kind is expected, and stopping here keeps the index 0 below
        // within range.
        ASSERT_EQ(identities.size(), 1);
        ASSERT_EQ(first.size(), 1);
        // Compared as standard strings so that a mismatch prints as readable text.
        EXPECT_EQ(identities[0].toStdString(), expected->toStdString());
        EXPECT_TRUE(first[0].startsWith(volume)) << first[0].toStdString() << ": every entry lies on the tree's volume";
    }
}

// Helper: identifies a file on one volume, then on another mounted in its place, and reports both.
TEST(FileSystemIdentityChild, IdentifiesFilesOnVolumesMountedInTurn)
{
    if (!test::isChildRun())
        GTEST_SKIP() << "runs only as the child of FileSystemIdentityTest.AVolumeMountedInPlaceOfAnotherGetsItsOwnUuid";
    const QString mountPoint = test::childParameter("QUORVEL_MOUNT_POINT");
    const QByteArray encodedMountPoint = QFile::encodeName(mountPoint);
    const FileCandidateScanner scanner;
    // Both rounds use the same mount point and file system type, so a stale answer from the first
    // would show up in the second.
    for (const QByteArray& source : {QByteArrayLiteral("quorvel-first"), QByteArrayLiteral("quorvel-second")}) {
        SCOPED_TRACE(source.constData());
        ASSERT_EQ(::mount(source.constData(), encodedMountPoint.constData(), "tmpfs", 0, nullptr), 0)
            << std::strerror(errno);
        const QString file = mountPoint + QStringLiteral("/report.pdf");
        {
            // The inner block closes the file before the volume is unmounted; an open descriptor
            // would make umount fail as busy.
            QFile created(file);
            ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        }
        struct statfs fileSystem
        {
        };
        ASSERT_EQ(::statfs(QFile::encodeName(file).constData(), &fileSystem), 0);
        // The fields of the file system ID are not portable to name, so its bytes are copied as
        // they lie in memory.
        const QByteArray fsid(reinterpret_cast<const char*>(&fileSystem.f_fsid), sizeof(fileSystem.f_fsid));
        // The expected identity is assembled from the mount's type, source and ID plus the inode,
        // without asking the identifier being tested.
        const QString expected =
            FileSystemIdentity::volumePrefix(VolumeIdentity::derivedVolumeUuid("tmpfs", source, fsid)) +
            QString::number(inodeOf(file));

        // Twice each: the second answer comes from what the first left behind.
        for (int round = 0; round < 2; ++round) {
            // The listing and the direct call are separate ways to an identity, and both must
            // agree with the expected value in each round.
            const auto listing = scanner.snapshotsDirectlyInside(mountPoint);
            ASSERT_TRUE(listing);
            ASSERT_EQ(listing->size(), 1);
            EXPECT_EQ(listing->constFirst().identity.toStdString(), expected.toStdString());
            EXPECT_EQ(identifier(file, false, false).value_or(QString()).toStdString(), expected.toStdString());
        }
        test::reportToParent(QStringLiteral("identity"), expected);
        // The volume has to be gone before the next round, which mounts its successor in the same
        // place.
        ASSERT_EQ(::umount(encodedMountPoint.constData()), 0) << std::strerror(errno);
    }
}

// A fresh tmpfs can reuse the device number, the mount ID and the inode of the one it replaced:
// only the mount table's change keeps a remembered UUID from naming the new volume.
TEST(FileSystemIdentityTest, AVolumeMountedInPlaceOfAnotherGetsItsOwnUuid)
{
    test::TemporaryTree tree;
    const test::ChildTestRun child(QStringLiteral("FileSystemIdentityChild.IdentifiesFilesOnVolumesMountedInTurn"),
                                   {{QStringLiteral("QUORVEL_MOUNT_POINT"), tree.makeDirectory(QStringLiteral("mnt"))}},
                                   test::privateMountNamespace());
    // Mounting needs rights that not every system grants. That is a reason to skip, while a child
    // that ran and failed still fails the test.
    if (child.wasUnavailable())
        GTEST_SKIP() << "this system allows no private mount namespace";
    ASSERT_TRUE(child.passed()) << child.output();
    const QStringList identities = child.reported(QStringLiteral("identity"));
    ASSERT_EQ(identities.size(), 2);
    // The source name goes into the derived UUID, so the identities differ even if both files get
    // the same inode number.
    EXPECT_NE(identities[0], identities[1]);
}

TEST(FileSystemIdentityTest, ParsesCurrentAndLegacyForms)
{
    // The rows probe the edges of the format. 18446744073709551615 is the largest 64-bit inode and
    // parses; one more overflows and is refused. Signs are refused too, so "+2" and "-4" fail
    // where a lenient number parser might take them. The UUID with a misplaced dash still has 36
    // characters, so a length check would not catch it. Upper case is accepted, braces are not.
    const struct
    {
        const char* text;
        bool parses;
        bool isLegacy;
        quint64 inode;
    } rows[] = {
        {"v2:0f3c2a1b-1234-4abc-9def-0123456789ab:42", true, false, 42},
        {"v2:0F3C2A1B-1234-4ABC-9DEF-0123456789AB:42", true, false, 42},
        {"v2:00000000-0000-0000-0000-000000000000:7", true, false, 7},
        {"v2:0f3c2a1b1234-4abc-9def-0123456789ab-:42", false, false, 0},
        {"v2:0f3c2a1b-1234-4abc-9def-0123456789ag:42", false, false, 0},
        {"1:2", true, true, 2},
        {"16777220:18446744073709551615", true, true, 18446744073709551615ull},
        {"v2:not-a-uuid:42", false, false, 0},
        {"v2::42", false, false, 0},
        {"v3:0f3c2a1b-1234-4abc-9def-0123456789ab:42", false, false, 0},
        {"v2:0f3c2a1b-1234-4abc-9def-0123456789ab:", false, false, 0},
        {"v2:0f3c2a1b-1234-4abc-9def-0123456789ab:-4", false, false, 0},
        {"v2:{0f3c2a1b-1234-4abc-9def-0123456789ab}:42", false, false, 0},
        {"1:", false, false, 0},
        {":2", false, false, 0},
        {"1:x", false, false, 0},
        {"1:+2", false, false, 0},
        {"1:18446744073709551616", false, false, 0},
        {"12", false, false, 0},
        {"", false, false, 0},
        {"1:2:3:4", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parts = FileSystemIdentity::components(QString::fromLatin1(row.text));
        // The remaining fields have meaning only for text that parsed, so this must hold before
        // they are read.
        ASSERT_EQ(parts.has_value(), row.parses);
        if (parts) {
            EXPECT_EQ(parts->isLegacy, row.isLegacy);
            EXPECT_EQ(parts->inode, row.inode);
        }
    }
}

TEST(FileSystemIdentityTest, LegacyIdentityMatchesOnInodeOnly)
{
    // Traced: "7:42" matches because both inodes are 42 and the 7 is not compared, while "7:43"
    // fails on the inode. Between two current forms the UUID counts as well, and a difference in
    // its last digit is enough.
    const QString current = QStringLiteral("v2:0f3c2a1b-1234-4abc-9def-0123456789ab:42");
    EXPECT_TRUE(FileSystemIdentity::matches(current, current));
    EXPECT_TRUE(FileSystemIdentity::matches(QStringLiteral("7:42"), current));
    EXPECT_FALSE(FileSystemIdentity::matches(QStringLiteral("7:43"), current));
    EXPECT_FALSE(FileSystemIdentity::matches(QStringLiteral("v2:0f3c2a1b-1234-4abc-9def-0123456789ac:42"), current))
        << "a current identity on another volume never matches";
}

} // namespace
} // namespace quorvel
