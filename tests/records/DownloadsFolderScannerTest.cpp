/*
 * Builds small real directory trees and checks that a scan limited to a scope agrees with a scan
 * of the whole tree. The first test runs a table of scopes and holds each result against a
 * hand-written path list and against the whole-tree snapshots filtered by the same scope. The
 * second covers what a partial scan cannot settle from its own entries: a file that has another
 * name elsewhere, and a root that does not exist.
 */
#include "records/DownloadsFolderScanner.h"
#include "records/DownloadsFileScanner.h"

#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

namespace quorvel {
namespace {

// Keeps the order of the snapshots, so comparing the result with a list also checks the sorting.
QStringList paths(const QList<DownloadFileSnapshot>& snapshots)
{
    QStringList result;
    for (const DownloadFileSnapshot& snapshot : snapshots)
        result.append(snapshot.relativePath);
    return result;
}

// Within its scope the partial scan lists exactly what the whole-tree scan lists there, value for
// value and in the same order: hidden files yes, links, pipes and what lies behind links no.
TEST(DownloadsFolderScannerTest, ListsWhatTheWholeTreeScanListsWithinItsScope)
{
    test::TemporaryTree tree;
    // The names probe particular rules: file2 must sort before file10, which plain character order
    // would reverse, and a0 begins like a but must stay out of a's sub-tree.
    for (const char* file : {"top.pdf", ".hidden", "a/one.txt", "a/file10.txt", "a/file2.txt", "a/b/deep.zip",
                             "a/b/c/deeper.jpg", "a0/sibling.pdf", "x/y/z.txt"})
        tree.writeFile(QString::fromUtf8(file));
    tree.makeSymbolicLink(QStringLiteral("a/link-to-x"), tree.path(QStringLiteral("x")));
    tree.makeSymbolicLink(QStringLiteral("linked-folder"), tree.path(QStringLiteral("a")));
    tree.makeSymbolicLink(QStringLiteral("a/b/link.pdf"), tree.path(QStringLiteral("top.pdf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("a/pipe"))).constData(), 0600), 0);
    tree.makeDirectory(QStringLiteral("empty"));

    const auto whole = DownloadsFileScanner().snapshots(tree.root());
    ASSERT_TRUE(whole.has_value());
    struct Row
    {
        // A folder stands for its direct entries, a sub-tree for everything at any depth below it.
        // With folder a the list stops at a/one.txt and its neighbours; with sub-tree a it also
        // holds a/b/c/deeper.jpg.
        const char* what;
        QStringList folders;
        QStringList subtrees;
        QStringList expected;
    };
    const Row rows[] = {
        {"the root's own entries", {QString()}, {}, {QStringLiteral(".hidden"), QStringLiteral("top.pdf")}},
        {"a folder's own entries",
         {QStringLiteral("a")},
         {},
         {QStringLiteral("a/file2.txt"), QStringLiteral("a/file10.txt"), QStringLiteral("a/one.txt")}},
        {"a sub-tree",
         {},
         {QStringLiteral("a/b")},
         {QStringLiteral("a/b/c/deeper.jpg"), QStringLiteral("a/b/deep.zip")}},
        {"a sub-tree and a sibling's entries",
         {QStringLiteral("a0")},
         {QStringLiteral("a")},
         {QStringLiteral("a/b/c/deeper.jpg"), QStringLiteral("a/b/deep.zip"), QStringLiteral("a/file2.txt"),
          QStringLiteral("a/file10.txt"), QStringLiteral("a/one.txt"), QStringLiteral("a0/sibling.pdf")}},
        {"a link to a folder, a file, a missing folder, an empty one",
         {QStringLiteral("linked-folder"), QStringLiteral("top.pdf"), QStringLiteral("gone")},
         {QStringLiteral("a/link-to-x"), QStringLiteral("empty"), QStringLiteral("gone/too")},
         {}},
        {"a folder below a link", {QStringLiteral("linked-folder/b")}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DownloadsIndexScope scope;
        for (const QString& folder : row.folders)
            scope.addFolder(folder);
        for (const QString& subtree : row.subtrees)
            scope.addSubtree(subtree);
        const auto partial = DownloadsFolderScanner().snapshots(tree.root(), scope);
        ASSERT_TRUE(partial.has_value()) << partial.error().description().toStdString();
        EXPECT_EQ(paths(partial->snapshots), row.expected);
        // The tree holds symbolic links but no hard links, and symbolic links must not raise this
        // flag.
        EXPECT_FALSE(partial->metLinkedFiles);
        QList<DownloadFileSnapshot> inScope;
        for (const DownloadFileSnapshot& snapshot : *whole) {
            // The whole scan was taken once, before the loop, so this filter gives a second
            // expectation that also covers sizes, dates and identities, not just paths.
            if (scope.contains(snapshot.relativePath))
                inScope.append(snapshot);
        }
        EXPECT_EQ(partial->snapshots, inScope);
    }
}

TEST(DownloadsFolderScannerTest, AFileWithSeveralNamesIsReportedAndAMissingRootFails)
{
    test::TemporaryTree tree;
    tree.writeFile(QStringLiteral("a/original.pdf"));
    tree.makeDirectory(QStringLiteral("b"));
    // Both names now share one inode. The scope below covers only b, so the scan meets one name
    // and must still report that the file has others.
    ASSERT_EQ(::link(QFile::encodeName(tree.path(QStringLiteral("a/original.pdf"))).constData(),
                     QFile::encodeName(tree.path(QStringLiteral("b/second name.pdf"))).constData()),
              0);
    DownloadsIndexScope scope;
    scope.addFolder(QStringLiteral("b"));
    const auto linked = DownloadsFolderScanner().snapshots(tree.root(), scope);
    ASSERT_TRUE(linked.has_value());
    EXPECT_TRUE(linked->metLinkedFiles);

    const auto missing = DownloadsFolderScanner().snapshots(tree.path(QStringLiteral("nothing here")), scope);
    // A missing root is an error, whereas a missing folder inside the scope, like "gone" in the
    // table above, just contributes no entries.
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), DownloadsFileScannerError::unableToEnumerate(tree.path(QStringLiteral("nothing here"))));
}

} // namespace
} // namespace quorvel
