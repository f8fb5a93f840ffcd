/*
 * Pins down a recursive folder scan: which entries it lists, what each snapshot holds, how the
 * list is ordered and what a failure says. The tests build real trees in temporary folders, scan
 * them and compare the relative paths with a literal list or with an order worked out through Qt's
 * collator. The scanner takes a callback and a number of walkers; some tests use the callback to
 * change the tree in the middle of a walk, and several repeat the scan with one walker and with
 * the maximum, since the list must not depend on it.
 */
#include "records/DownloadsFileScanner.h"
#include "records/FileTypeClassifier.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "support/DeepFolderChain.h"
#include "support/LoweredDescriptorLimit.h"
#include "support/TemporaryTree.h"
#include "support/WithoutPrivileges.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace quorvel {
namespace {

using test::TemporaryTree;

QStringList pathsOf(const QList<DownloadFileSnapshot>& snapshots)
{
    // Keeps the order of the snapshots, so a comparison with a literal list checks the sorting
    // along with the contents.
    QStringList paths;
    for (const DownloadFileSnapshot& snapshot : snapshots)
        paths.append(snapshot.relativePath);
    return paths;
}

void setModificationTime(const QString& path, qint64 seconds, long nanoseconds)
{
    // Access and modification time get the same value.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    // A failure here ends just this helper; the calling test carries on.
    ASSERT_EQ(::utimensat(AT_FDCWD, PosixPath::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The scan's error description, or "" when it succeeded, where permission bits apply.
QString scanDescriptionWithoutPrivileges(const QString& root)
{
    // Root is not stopped by permission bits, so a direct scan would read a locked folder when the
    // tests run as root. The outcome is reduced to a text, with the empty one standing for
    // success.
    return test::textWithoutPrivileges([&root] {
        const auto result = DownloadsFileScanner().snapshots(root);
        return result ? QString() : result.error().description();
    });
}

TEST(DownloadsFileScannerTest, EmptyFolderYieldsEmptyList)
{
    TemporaryTree tree;
    // An empty folder is a success with nothing in it, not an error.
    const auto result = DownloadsFileScanner().snapshots(tree.root());
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isEmpty());
}

TEST(DownloadsFileScannerTest, ListsEveryFileWithItsMetadataAndFullRelativePath)
{
    TemporaryTree tree;
    const QString report = tree.writeFile(QStringLiteral("2024-05/03/report.pdf"), QByteArray(1234, 'x'));
    tree.writeFile(QStringLiteral(".hidden"), QByteArrayLiteral("h"));
    tree.writeFile(QStringLiteral("Day 2024-05-04/.config/settings.json"), QByteArrayLiteral("{}"));
    tree.writeFile(QStringLiteral("empty-folder-sibling/noext"), QByteArray());
    // Folders without files leave no trace in the result.
    tree.makeDirectory(QStringLiteral("empty/nested/deeper"));
    setModificationTime(report, 1714723200, 987654321);

    // Scanning through a non-standard spelling of the root gives the same relative paths.
    const auto result = DownloadsFileScanner().snapshots(tree.root() + QStringLiteral("/./empty/..//"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(pathsOf(*result), (QStringList{QStringLiteral(".hidden"), QStringLiteral("2024-05/03/report.pdf"),
                                             QStringLiteral("Day 2024-05-04/.config/settings.json"),
                                             QStringLiteral("empty-folder-sibling/noext")}));

    // Index 1 follows from the order compared above, as do 0, 2 and 3 below.
    const DownloadFileSnapshot& pdf = (*result)[1];
    EXPECT_EQ(pdf.fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(pdf.size, 1234u);
    ASSERT_TRUE(pdf.modificationDate.has_value());
    // The nanoseconds are cut to whole milliseconds: 1714723200 s and 987654321 ns give
    // 1714723200987, where rounding would end in 988.
    EXPECT_EQ(pdf.modificationDate->toMSecsSinceEpoch(), 1714723200987);
    // Compared with a direct reading, because a test cannot set a birth time to a value of its
    // choice.
    EXPECT_EQ(pdf.creationDate, PosixFileSystem::birthTime(report));
    EXPECT_EQ(pdf.fileCategory, FileTypeClassifier::category(u"report.pdf"));
    EXPECT_FALSE(pdf.isPackage);
    // The scanner's identity is the same text the identity service gives for the path.
    EXPECT_EQ(pdf.fileSystemIdentity, FileSystemIdentity::identifier(report, false, false).value_or(QString()));

    EXPECT_EQ((*result)[0].fileName, QStringLiteral(".hidden"));
    EXPECT_EQ((*result)[2].fileCategory, FileTypeClassifier::category(u"settings.json"));
    // The size is optional, and an empty file has a known size of zero rather than none.
    EXPECT_EQ((*result)[3].size, 0u);
    EXPECT_EQ((*result)[3].fileCategory, HistoryFileCategory::unknown);
}

TEST(DownloadsFileScannerTest, HardLinksAreListedUnderEachPathWithOneIdentity)
{
    TemporaryTree tree;
    const QString original = tree.writeFile(QStringLiteral("a.txt"));
    // Both names now lead to one inode.
    ASSERT_EQ(::link(PosixPath::encode(original).constData(),
                     PosixPath::encode(tree.path(QStringLiteral("b.txt"))).constData()),
              0);
    const auto result = DownloadsFileScanner().snapshots(tree.root());
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->size(), 2);
    // The identity follows the file and not its path, so a hard link shows up as two snapshots
    // that share it.
    EXPECT_EQ((*result)[0].fileSystemIdentity, (*result)[1].fileSystemIdentity);
}

TEST(DownloadsFileScannerTest, SymbolicLinksAreNeverListedOrFollowed)
{
    // Kept in a tree of its own, so that a followed link would bring in a file from outside the
    // scanned root.
    TemporaryTree outside;
    outside.writeFile(QStringLiteral("secret/outside.txt"));
    TemporaryTree tree;
    tree.writeFile(QStringLiteral("real/inside.txt"));
    // A followed link would list inside.txt a second time.
    tree.makeSymbolicLink(QStringLiteral("link-to-inside-file"), tree.path(QStringLiteral("real/inside.txt")));
    tree.makeSymbolicLink(QStringLiteral("link-to-inside-folder"), tree.path(QStringLiteral("real")));
    tree.makeSymbolicLink(QStringLiteral("sub/link-to-outside-folder"), outside.path(QStringLiteral("secret")));
    tree.makeSymbolicLink(QStringLiteral("link-to-outside-file"), outside.path(QStringLiteral("secret/outside.txt")));
    // Neither this link nor the one that points to itself can be resolved. They must be passed
    // over without ending the scan in an error.
    tree.makeSymbolicLink(QStringLiteral("dangling"), tree.path(QStringLiteral("missing")));
    tree.makeSymbolicLink(QStringLiteral("loop"), tree.path(QStringLiteral("loop")));

    const auto result = DownloadsFileScanner().snapshots(tree.root());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(pathsOf(*result), QStringList{QStringLiteral("real/inside.txt")});
}

TEST(DownloadsFileScannerTest, RootReachedThroughALinkIsScanned)
{
    // The authorised folder itself may be a link (a Downloads folder kept on another disk).
    TemporaryTree tree;
    tree.writeFile(QStringLiteral("target/file.txt"));
    const QString link = tree.makeSymbolicLink(QStringLiteral("Downloads"), tree.path(QStringLiteral("target")));
    const auto result = DownloadsFileScanner().snapshots(link);
    ASSERT_TRUE(result.has_value());
    // The path starts below the folder the link leads to; neither "Downloads" nor "target" is part
    // of it. Links below the root are skipped, so the root is the one exception.
    EXPECT_EQ(pathsOf(*result), QStringList{QStringLiteral("file.txt")});
}

TEST(DownloadsFileScannerTest, SkipsSpecialFilesAndNamesThatAreNotUtf8)
{
    TemporaryTree tree;
    tree.writeFile(QStringLiteral("kept.txt"));
    // Opening a pipe for reading can block until a writer turns up, so a scan that opened it might
    // never return.
    ASSERT_EQ(::mkfifo(PosixPath::encode(tree.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QByteArray root = PosixPath::encode(tree.root());
    // The bytes 0xff and 0xfe never occur in UTF-8. The paths are put together as raw bytes
    // because a QString cannot carry them.
    const QByteArray badFile = root + "/bad\xff.txt";
    const QByteArray badFolder = root + "/folder\xfe";
    const int fd = ::open(badFile.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir(badFolder.constData(), 0700), 0);
    // The name inner.txt is fine in itself, but its path runs through the folder that cannot be
    // named, so the file must be left out with it.
    const int inner = ::open((badFolder + "/inner.txt").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(inner, 0);
    ::close(inner);

    const auto result = DownloadsFileScanner().snapshots(tree.root());
    // Qt cannot name these entries, so they are removed here rather than by the temporary folder.
    ::unlink((badFolder + "/inner.txt").constData());
    ::rmdir(badFolder.constData());
    ::unlink(badFile.constData());
    // Asserted after the cleanup: a failing ASSERT returns at once and would leave the entries
    // behind.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(pathsOf(*result), QStringList{QStringLiteral("kept.txt")});
}

TEST(DownloadsFileScannerTest, SortsLikeAFileBrowser)
{
    TemporaryTree tree;
    for (const char* name : {"file10", "b", "file2", "apple", "Banana", "Apple", "2024-05/10/x", "2024-05/9/x",
                             "2024-05/03/report.pdf", "file1"})
        tree.writeFile(QString::fromUtf8(name));
    const auto result = DownloadsFileScanner().snapshots(tree.root());
    ASSERT_TRUE(result.has_value());
    const QStringList paths = pathsOf(*result);
    ASSERT_EQ(paths.size(), 10);

    // Digit runs count as numbers, which gives 03, 9, 10, where plain text order would give 03,
    // 10, 9.
    EXPECT_EQ(paths.mid(0, 3), (QStringList{QStringLiteral("2024-05/03/report.pdf"), QStringLiteral("2024-05/9/x"),
                                            QStringLiteral("2024-05/10/x")}));
    // Apple and apple collate alike and come before b; between them the code points decide.
    EXPECT_EQ(paths.mid(3, 2), (QStringList{QStringLiteral("Apple"), QStringLiteral("apple")}));
    // Case is ignored, so "b" stands before "Banana" as its beginning, and file10 follows file2.
    EXPECT_EQ(paths.mid(5), (QStringList{QStringLiteral("b"), QStringLiteral("Banana"), QStringLiteral("file1"),
                                         QStringLiteral("file2"), QStringLiteral("file10")}));
}

// Names the collation deems equal are ordered by code point, whatever order they come in; only
// entries with the very same path keep their order.
TEST(DownloadsFileScannerTest, SortOrdersCollationTiesByCodePoint)
{
    // The three spellings of apple collate alike. APPLE comes before Apple because P (U+0050) is
    // below p (U+0070), and both come before apple because A (U+0041) is below a (U+0061).
    const QStringList expected{QStringLiteral("a"),     QStringLiteral("APPLE"), QStringLiteral("Apple"),
                               QStringLiteral("apple"), QStringLiteral("apple"), QStringLiteral("b")};
    for (const QStringList& input :
         {QStringList{QStringLiteral("b"), QStringLiteral("apple"), QStringLiteral("APPLE"), QStringLiteral("a"),
                      QStringLiteral("apple"), QStringLiteral("Apple")},
          QStringList{QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("a"), QStringLiteral("apple"),
                      QStringLiteral("b"), QStringLiteral("APPLE")}}) {
        SCOPED_TRACE(input.join(u' ').toStdString());
        QList<DownloadFileSnapshot> snapshots;
        for (qsizetype i = 0; i < input.size(); ++i) {
            DownloadFileSnapshot snapshot;
            snapshot.relativePath = input[i];
            snapshot.size = quint64(i); // the original position
            snapshots.append(snapshot);
        }
        DownloadsFileScanner::sortByRelativePath(snapshots);
        EXPECT_EQ(pathsOf(snapshots), expected);
        // Fatal, since the next line reads elements 3 and 4.
        ASSERT_EQ(snapshots.size(), expected.size());
        // The first input has its two "apple" at positions 1 and 4, the second at 0 and 3, so the
        // smaller position must come first in either case.
        EXPECT_LT(*snapshots[3].size, *snapshots[4].size); // the two "apple" keep their order
    }
}

TEST(DownloadsFileScannerTest, MissingRootCannotBeEnumerated)
{
    TemporaryTree tree;
    const QString missing = tree.path(QStringLiteral("nowhere"));
    // A root that is a plain file is refused in the same way as one that does not exist.
    for (const QString& root : {missing, tree.writeFile(QStringLiteral("a-file"))}) {
        SCOPED_TRACE(root.toStdString());
        const auto result = DownloadsFileScanner().snapshots(root);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, DownloadsFileScannerError::Kind::unableToEnumerate);
        // The message repeats the root as the caller gave it.
        EXPECT_EQ(result.error().description(), QStringLiteral("无法递归扫描下载目录：") + root);
    }
}

TEST(DownloadsFileScannerTest, UnreadableFolderEndsTheScanNamingThatFolder)
{
    TemporaryTree tree;
    // Readable files on both sides of the locked folder: the scan must fail as a whole instead of
    // returning what it could read.
    tree.writeFile(QStringLiteral("a/first.txt"));
    tree.writeFile(QStringLiteral("m/locked/hidden.txt"));
    tree.writeFile(QStringLiteral("z/last.txt"));
    const QString locked = tree.path(QStringLiteral("m/locked"));
    // Everything but the locked folder is open to every user (the check may run as "nobody").
    for (const QString& folder :
         {tree.root(), tree.path(QStringLiteral("a")), tree.path(QStringLiteral("m")), tree.path(QStringLiteral("z"))})
        ASSERT_EQ(::chmod(PosixPath::encode(folder).constData(), 0755), 0);
    // Mode 0 takes away listing and entering alike.
    ASSERT_EQ(::chmod(PosixPath::encode(locked).constData(), 0), 0);

    // The mode is put back right after the scan and before the comparison, so the temporary tree
    // can be removed whatever the outcome.
    const QString description = scanDescriptionWithoutPrivileges(tree.root());
    ::chmod(PosixPath::encode(locked).constData(), 0700);
    // Names the folder that could not be read and not the root, followed by the system's text for
    // EACCES.
    EXPECT_EQ(description, QStringLiteral("下载目录扫描未完成（") + locked + QStringLiteral("）：") +
                               PosixFileSystem::errorDescription(EACCES));
}

void moveInside(const TemporaryTree& tree, const char* from, const char* to)
{
    // The folder in the new path must exist already, since rename() creates none.
    ASSERT_EQ(::rename(PosixPath::encode(tree.path(QString::fromUtf8(from))).constData(),
                       PosixPath::encode(tree.path(QString::fromUtf8(to))).constData()),
              0);
}

// Filing moves files while the index scans. An entry that vanishes between its listing and its
// read restarts the walk, and the scan returns the fresh walk's complete list, even when the file
// went into a folder that the first walk had already finished.
TEST(DownloadsFileScannerTest, EntryVanishingAfterItsListingRestartsTheWalk)
{
    struct Row
    {
        const char* name;
        const char* changedEntry; // changed right after the first walk lists it
        std::function<void(const TemporaryTree&)> change;
        QStringList expected;
    };
    // Each change takes the entry that was just listed away from its path. In the last row the
    // callback fires for a file inside M/sub, the whole folder then moves to C, and M is left
    // empty, so it no longer appears in the expected list.
    const std::vector<Row> rows{
        {"file removed",
         "A/gone.txt",
         [](const TemporaryTree& tree) { ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("A/gone.txt")))); },
         {QStringLiteral("A/a.txt"), QStringLiteral("B/b.txt"), QStringLiteral("C/c.txt"),
          QStringLiteral("M/sub/s.txt"), QStringLiteral("victim.txt")}},
        {"file moved into another folder",
         "victim.txt",
         [](const TemporaryTree& tree) { moveInside(tree, "victim.txt", "A/victim.txt"); },
         {QStringLiteral("A/a.txt"), QStringLiteral("A/gone.txt"), QStringLiteral("A/victim.txt"),
          QStringLiteral("B/b.txt"), QStringLiteral("C/c.txt"), QStringLiteral("M/sub/s.txt")}},
        {"folder renamed",
         "C",
         [](const TemporaryTree& tree) { moveInside(tree, "C", "D"); },
         {QStringLiteral("A/a.txt"), QStringLiteral("A/gone.txt"), QStringLiteral("B/b.txt"), QStringLiteral("D/c.txt"),
          QStringLiteral("M/sub/s.txt"), QStringLiteral("victim.txt")}},
        // The walk is inside the folder when it moves; its old parent has nothing else to list.
        {"folder moved to another folder while it is walked",
         "M/sub/s.txt",
         [](const TemporaryTree& tree) { moveInside(tree, "M/sub", "C/sub"); },
         {QStringLiteral("A/a.txt"), QStringLiteral("A/gone.txt"), QStringLiteral("B/b.txt"), QStringLiteral("C/c.txt"),
          QStringLiteral("C/sub/s.txt"), QStringLiteral("victim.txt")}},
    };
    for (const Row& row : rows) {
        // With one walker the folders are gone through one after another; with the maximum, the
        // change may come while another folder is being walked.
        for (const int walkers : {1, DownloadsFileScanner::maximumWalkers}) {
            SCOPED_TRACE(std::string(row.name) + ", walkers " + std::to_string(walkers));
            // A new tree for each pass, because the change alters it for good.
            TemporaryTree tree;
            for (const char* file : {"A/a.txt", "A/gone.txt", "B/b.txt", "C/c.txt", "M/sub/s.txt", "victim.txt"})
                tree.writeFile(QString::fromUtf8(file));
            bool changed = false;
            // The callback runs after an entry is listed and before it is read, which is the
            // moment that makes the change look like a vanished entry.
            const DownloadsFileScanner scanner(
                [&](const QString& relative) {
                    // The restarted walk reports its entries again, and without the flag the
                    // second removal or move would find nothing at the old path and fail the test.
                    if (!changed && relative == QString::fromUtf8(row.changedEntry)) {
                        changed = true;
                        row.change(tree);
                    }
                },
                walkers);
            const auto result = scanner.snapshots(tree.root());
            // If the entry had never been reported, the tree would have stayed as it was and the
            // row would test nothing.
            EXPECT_TRUE(changed);
            ASSERT_TRUE(result.has_value()) << result.error().description().toStdString();
            EXPECT_EQ(pathsOf(*result), row.expected);
        }
    }
}

TEST(DownloadsFileScannerTest, EntryVanishingInEveryWalkFailsAfterThreeRestarts)
{
    for (const int walkers : {1, DownloadsFileScanner::maximumWalkers}) {
        SCOPED_TRACE(walkers);
        TemporaryTree tree;
        tree.writeFile(QStringLiteral("A/victim.txt"));
        tree.writeFile(QStringLiteral("B/b.txt"));
        // Every walk meets the file and finds it moved to the other folder when it reads it.
        int listings = 0;
        // The file is moved back and forth between A and B, so it exists in every walk but is gone
        // from the place where that walk listed it.
        const DownloadsFileScanner scanner(
            [&](const QString& relative) {
                if (relative == u"A/victim.txt") {
                    ++listings;
                    moveInside(tree, "A/victim.txt", "B/victim.txt");
                } else if (relative == u"B/victim.txt") {
                    ++listings;
                    moveInside(tree, "B/victim.txt", "A/victim.txt");
                }
            },
            walkers);
        const auto result = scanner.snapshots(tree.root());
        ASSERT_FALSE(result.has_value());
        const auto failureAt = [&tree](const char* relative) {
            return QStringLiteral("下载目录扫描未完成（") + tree.path(QString::fromUtf8(relative)) +
                   QStringLiteral("）：") + PosixFileSystem::errorDescription(ENOENT);
        };
        if (walkers == 1) {
            // With one walker the file is listed in A, B, A and B. The fourth walk therefore fails
            // at B/victim.txt.
            EXPECT_EQ(listings, 4); // the first walk and three restarts
            // The last walk fails as a single walk would, naming where the file was listed.
            EXPECT_EQ(result.error().description(), failureAt("B/victim.txt"));
        } else {
            // Both walkers may list the file in one walk before the first failure stops the other.
            EXPECT_GE(listings, 4);
            // Four walks with at most two listings each.
            EXPECT_LE(listings, 8);
            // Which walker fails first in the last walk is a matter of timing, so either place may
            // be named.
            const QString description = result.error().description();
            EXPECT_TRUE(description == failureAt("A/victim.txt") || description == failureAt("B/victim.txt"))
                << description.toStdString();
        }
    }
}

// Each folder is let go once it is listed, so a tree far deeper than the descriptors the process
// may hold is walked whole, and a file reached only through paths longer than the system takes is
// recorded with its identity.
TEST(DownloadsFileScannerTest, TreeDeeperThanTheDescriptorLimitIsWalkedWhole)
{
    const TemporaryTree tree(test::DeepFolderChain::preferredLocation());
    // The chain has 10,000 nested folders against a limit of 256 descriptors, so a walk that kept
    // one open for each level would run out long before the end.
    test::DeepFolderChain chain(tree.root(), 10'000);
    ASSERT_TRUE(chain.isValid());
    ASSERT_TRUE(chain.writeFile("deep.txt"));
    const test::LoweredDescriptorLimit limit(256);
    // Without the lowered limit the scan could pass even if it held on to its descriptors.
    ASSERT_TRUE(limit.isLowered());

    QStringList expected{chain.relativePath(QStringLiteral("deep.txt"))};
    // The first pass scans the chain with deep.txt alone, the second after later.txt was added at
    // the bottom. Since deep.txt sorts before later.txt, appending keeps the expected list in
    // order.
    for (const char* added : {"", "later.txt"}) {
        SCOPED_TRACE(added);
        if (*added) {
            ASSERT_TRUE(chain.writeFile(added));
            expected.append(chain.relativePath(QString::fromUtf8(added)));
        }
        const auto result = DownloadsFileScanner().snapshots(tree.root());
        // Only the end of the message is shown, as it may contain one of the very long paths.
        ASSERT_TRUE(result.has_value()) << result.error().description().right(200).toStdString();
        // Compared whole, reported by name: each path is 20,000 characters long.
        const QStringList paths = pathsOf(*result);
        EXPECT_TRUE(paths == expected) << paths.size() << " files, the last "
                                       << (paths.isEmpty() ? QString() : paths.last().right(40)).toStdString();
        for (const DownloadFileSnapshot& snapshot : *result)
            EXPECT_FALSE(snapshot.fileSystemIdentity.isEmpty());
    }
}

// A tree of many shapes: day folders of varying depth, a large flat folder, a deep chain, empty
// folders, names that collate alike, digit runs, non-ASCII names, hidden files, links and a hard
// link. Returns how many files it holds.
int writeVariedTree(TemporaryTree& tree)
{
    // Several stems differ in case or accent alone, so that ties in the collation occur in the
    // tree.
    const QStringList stems{QStringLiteral("Report"),  QStringLiteral("report"), QStringLiteral("REPORT"),
                            QStringLiteral("下载"),    QStringLiteral("Äpfel"),  QStringLiteral("apfel"),
                            QStringLiteral(".hidden"), QStringLiteral("file")};
    const QStringList extensions{QStringLiteral(".pdf"), QStringLiteral(".tar.gz"), QString(), QStringLiteral(".JPG")};
    int files = 0;
    for (int day = 1; day <= 24; ++day) {
        QString folder = QStringLiteral("Day 2024-05-%1").arg(day);
        // The depth follows the day: day 4 has files on one level, day 3 on four.
        for (int level = 0; level <= day % 4; ++level) {
            // Six neighbouring stems out of eight are all different, so no name repeats within a
            // folder and the count stays exact. On day 3, the first name on the top level is
            // "下载8.JPG": stem 3, number 21 % 13 = 8 and extension 3.
            for (int i = 0; i < 6; ++i) {
                const QString name = stems[(day + i) % stems.size()] + QString::number((day * 7 + i) % 13) +
                                     extensions[(day + level + i) % extensions.size()];
                // Sizes run from 0 to 5 bytes, so a size given to the wrong file can be noticed.
                tree.writeFile(folder + u'/' + name, QByteArray(i, 'x'));
                ++files;
            }
            folder += QStringLiteral("/Sub %1").arg(level * 10 + day % 3);
        }
        // Empty folders are not counted, as the scan lists files only.
        tree.makeDirectory(QStringLiteral("Day 2024-05-%1/empty %2").arg(day).arg(day));
    }
    // One folder with many entries, every third with an extension, in contrast to the deep and
    // narrow chain below.
    for (int i = 0; i < 400; ++i, ++files)
        tree.writeFile(QStringLiteral("Flat/item %1%2").arg(i).arg(i % 3 == 0 ? QStringLiteral(".zip") : QString()));
    QString chain = QStringLiteral("Chain");
    // One file on each of 40 levels, so every folder of the chain adds to the list.
    for (int level = 0; level < 40; ++level, ++files) {
        chain += QStringLiteral("/level %1").arg(level);
        tree.writeFile(chain +
                       QStringLiteral("/file %1").arg(level % 2 == 0 ? QStringLiteral("a") : QStringLiteral("A")));
    }
    tree.writeFile(QStringLiteral("Apple"));
    tree.writeFile(QStringLiteral("apple"));
    tree.writeFile(QStringLiteral("APPLE"));
    files += 3;
    // A hard link is one more file to the scan, whereas the two symbolic links below must not add
    // to the count.
    EXPECT_EQ(::link(PosixPath::encode(tree.path(QStringLiteral("Apple"))).constData(),
                     PosixPath::encode(tree.path(QStringLiteral("Flat/hard link"))).constData()),
              0);
    ++files;
    tree.makeSymbolicLink(QStringLiteral("Flat/link to chain"), tree.path(QStringLiteral("Chain")));
    tree.makeSymbolicLink(QStringLiteral("Day 2024-05-3/link to file"), tree.path(QStringLiteral("Apple")));
    // 360 files in the day folders, 400 flat ones, 40 in the chain, 3 at the root and the hard
    // link make 804.
    return files;
}

// However the two walkers share out the folders, a scan returns the very list a single walker
// does, field by field and in the same order, on every run.
TEST(DownloadsFileScannerTest, ParallelScanReturnsTheSingleWalkerListOnEveryRun)
{
    TemporaryTree tree;
    const int files = writeVariedTree(tree);
    // An empty callback and one walker: the reference for the parallel runs.
    const auto single = DownloadsFileScanner({}, 1).snapshots(tree.root());
    ASSERT_TRUE(single.has_value()) << single.error().description().toStdString();
    // Checks the reference against the number of files written; otherwise two scans that lose the
    // same file would agree.
    ASSERT_EQ(single->size(), files);

    // The single walker's list is sorted as a list sorted afterwards is.
    QList<DownloadFileSnapshot> resorted = *single;
    // Turned round so that the sort has real work to do. No path occurs twice, so there is exactly
    // one right order.
    std::reverse(resorted.begin(), resorted.end());
    DownloadsFileScanner::sortByRelativePath(resorted);
    EXPECT_EQ(pathsOf(resorted), pathsOf(*single));

    // How the folders are shared out depends on thread timing, so one matching run would say
    // little.
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        const auto parallel = DownloadsFileScanner().snapshots(tree.root());
        ASSERT_TRUE(parallel.has_value()) << parallel.error().description().toStdString();
        // The paths are compared first because a difference in them is readable in the failure
        // message; the next line then compares the whole snapshots.
        ASSERT_EQ(pathsOf(*parallel), pathsOf(*single));
        ASSERT_TRUE(*parallel == *single);
    }
}

// The paths sorted as the scan always has: the file browser's collation through Qt's sort keys,
// then code points (UTF-8 bytes).
QStringList referenceOrder(QStringList paths)
{
    QLocale locale;
    // The C locale has no language whose collation could be used, so US English takes its place.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Works with sort keys made by Qt and not with the scanner's own sort, so the two can check
    // each other.
    std::stable_sort(paths.begin(), paths.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.sortKey(a).compare(collator.sortKey(b));
        // UTF-8 bytes sort in code point order. The UTF-16 units of a QString do not: surrogate
        // pairs would come before characters from U+E000 on.
        return order != 0 ? order < 0 : a.toUtf8() < b.toUtf8();
    });
    return paths;
}

// Names chosen where a cheaper comparison could go wrong: case, digit runs with leading zeros and
// past the collator's part length, punctuation next to digits, control characters, composed and
// decomposed accents, other scripts, folders whose names are prefixes of others.
TEST(DownloadsFileScannerTest, ScanOrderIsTheFileBrowserCollationOnAVariedTree)
{
    TemporaryTree tree;
    const QStringList stems{
        QStringLiteral("report"),
        QStringLiteral("Report"),
        QStringLiteral("REPORT-2"),
        QStringLiteral("report 2"),
        QStringLiteral("report_02"),
        QStringLiteral("report.10"),
        QStringLiteral("report(3)"),
        QStringLiteral("report 003"),
        QStringLiteral("r\u00e9sum\u00e9"),
        QStringLiteral("re\u0301sume\u0301"),
        QStringLiteral("resume"),
        QStringLiteral("\u00c4pfel"),
        QStringLiteral("A\u0308pfel"),
        QStringLiteral("apfel"),
        QStringLiteral("\u4e0b\u8f7d"),
        QStringLiteral("\u4e0b\u8f7d 10"),
        QStringLiteral("x\ty"),
        QStringLiteral("x\x01y"),
        QStringLiteral("xy"),
        QStringLiteral("#tag"),
        QStringLiteral("~tilde"),
        QStringLiteral(".hidden 1"),
        QString(251, u'7'),
        QStringLiteral("1") + QString(254, u'7'), // names of 255 bytes
    };
    const QStringList folders{QString(),
                              QStringLiteral("Day 2"),
                              QStringLiteral("Day 10"),
                              QStringLiteral("Day 02"),
                              QStringLiteral("day 2 b"),
                              QStringLiteral("Day-2"),
                              QStringLiteral("\u00c9t\u00e9 1"),
                              QStringLiteral("E\u0301te\u0301 1")};
    QStringList written;
    for (qsizetype f = 0; f < folders.size(); ++f) {
        for (qsizetype i = 0; i < stems.size(); ++i) {
            // Leaves out a different third of the stems in neighbouring folders: the root lacks 2,
            // 5, 8 and so on, "Day 2" lacks 1, 4, 7. The folders thus do not all hold the same
            // names.
            if ((i + f) % 3 == 2)
                continue;
            // Fits the two long digit names: index 22 is even and gets .txt, which makes 251 + 4 =
            // 255 bytes, while index 23 is odd and stays at its 255. Swapping entries in the list
            // could push a name over the limit of common file systems.
            const QString name = stems[i] + (i % 2 == 0 ? QStringLiteral(".txt") : QString());
            const QString path = folders[f].isEmpty() ? name : folders[f] + u'/' + name;
            tree.writeFile(path);
            written.append(path);
        }
    }
    // Worked out from the names written and not from the scan, so a file that the scan misses
    // shows up as well.
    const QStringList expected = referenceOrder(written);
    for (const int walkers : {1, DownloadsFileScanner::maximumWalkers}) {
        SCOPED_TRACE(walkers);
        const auto result = DownloadsFileScanner({}, walkers).snapshots(tree.root());
        ASSERT_TRUE(result.has_value()) << result.error().description().toStdString();
        EXPECT_EQ(pathsOf(*result), expected);

        // The separate sort function must reach the same order from a reversed list as the scan
        // does while walking.
        QList<DownloadFileSnapshot> resorted = *result;
        std::reverse(resorted.begin(), resorted.end());
        DownloadsFileScanner::sortByRelativePath(resorted);
        EXPECT_EQ(pathsOf(resorted), expected);
    }
}

TEST(DownloadsFileScannerTest, RelativePathOfAnItemBelowTheRoot)
{
    // expected is nullopt where the item does not lie below the root.
    struct Row
    {
        const char* item;
        const char* root;
        std::optional<QString> expected;
    };
    // None of these paths needs to exist, as the answer depends on their text. Both sides are
    // cleaned up first: "/./x/../y//z" becomes y/z, and "Downloads/../other" leads out of the
    // root. The root itself gives nullopt and not an empty path, and "Downloads2" shows that a
    // common beginning counts only if it ends at a folder border.
    const Row rows[] = {
        {"/home/u/Downloads/a.txt", "/home/u/Downloads", QStringLiteral("a.txt")},
        {"/home/u/Downloads/2024-05/03/report.pdf", "/home/u/Downloads/", QStringLiteral("2024-05/03/report.pdf")},
        {"/home/u/Downloads/./x/../y//z", "/home/u/Downloads", QStringLiteral("y/z")},
        {"/home/u/Downloads", "/home/u/Downloads", std::nullopt},
        {"/home/u", "/home/u/Downloads", std::nullopt},
        {"/home/u/Downloads2/a.txt", "/home/u/Downloads", std::nullopt},
        {"/home/u/Downloads/../other/a.txt", "/home/u/Downloads", std::nullopt},
        {"/elsewhere/a.txt", "/home/u/Downloads", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item) + " below " + row.root);
        EXPECT_EQ(DownloadsFileScanner::relativePath(QString::fromUtf8(row.item), QString::fromUtf8(row.root)),
                  row.expected);
    }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(DownloadsFileScannerSortTest, LargeListsSortLikeSmallOnes)
{
    // Large lists compute their collation keys on two threads; the order must not change.
    QList<DownloadFileSnapshot> snapshots;
    const QStringList stems{QStringLiteral("Report"), QStringLiteral("report"), QStringLiteral("Äpfel"),
                            QStringLiteral("apple"),  QStringLiteral("file"),   QStringLiteral("下载")};
    for (qint64 i = 0; i < 24000; ++i) {
        DownloadFileSnapshot snapshot;
        // The multipliers scatter the items, so neighbours in the input land far apart in the
        // result. For example, i = 1 gives "Day 14/report 229", from 7919 % 31 = 14 and 104729 %
        // 500 = 229.
        snapshot.relativePath =
            QStringLiteral("Day %1/%2 %3").arg((i * 7919) % 31).arg(stems[i % stems.size()]).arg((i * 104729) % 500);
        snapshot.size = quint64(i); // the original position
        snapshots.append(snapshot);
    }
    DownloadsFileScanner::sortByRelativePath(snapshots);

    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The same settings as in referenceOrder(), but comparing the texts directly instead of
    // through sort keys.
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A list that lost items could still be in order.
    ASSERT_EQ(snapshots.size(), 24000);
    // Comparing neighbours is enough to prove the whole order. The misplaced pairs are counted so
    // that a broken sort gives one failure and not thousands.
    int outOfOrder = 0;
    for (qsizetype i = 1; i < snapshots.size(); ++i) {
        const QString& previous = snapshots[i - 1].relativePath;
        const QString& current = snapshots[i].relativePath;
        int order = collator.compare(previous, current);
        if (order == 0)
            order = QString::compare(previous, current, Qt::CaseSensitive);
        if (order > 0 || (order == 0 && *snapshots[i - 1].size > *snapshots[i].size))
            ++outOfOrder;
    }
    EXPECT_EQ(outOfOrder, 0);
    // The folders run from Day 0 to Day 30, and by number Day 0 is the first.
    EXPECT_EQ(snapshots.front().relativePath.left(6), QStringLiteral("Day 0/"));
}

} // namespace
} // namespace quorvel
