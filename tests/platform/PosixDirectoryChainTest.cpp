/*
 * Exercises creating and removing folders below a root when links, plain files or malformed
 * components lie on the way. Both tests run a table of relative paths against one tree, and a
 * second tree, reachable only through links, shows whether an operation escaped the root. Rows
 * share the tree, so what one row creates or removes is seen by the rows after it.
 */
#include "platform/PosixDirectoryChain.h"
#include "support/TemporaryTree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

QStringList pieces(const char* relativePath)
{
    // Empty parts are kept: "Year 2023//Day" becomes "Year 2023", "", "Day", which is what the
    // EINVAL row for it relies on.
    return QString::fromUtf8(relativePath).split(u'/');
}

TEST(PosixDirectoryChainTest, CreatesMissingLevelsAndStopsAtAnythingButAFolder)
{
    test::TemporaryTree tree;
    test::TemporaryTree outside;
    tree.makeDirectory(QStringLiteral("Year 2023"));
    tree.makeSymbolicLink(QStringLiteral("Linked"), outside.root());
    tree.writeFile(QStringLiteral("File"));

    // The second row needs the first to have run, since that is what creates its month folder.
    const struct
    {
        const char* components;
        int error; // 0: created
        // Relative to the root. For ENOTDIR it is the level that is not a folder, for EINVAL the
        // whole requested path.
        const char* failingPath;
    } rows[] = {
        {"Year 2023/Month 2023-12/Day 2023-12-30", 0, ""},
        {"Year 2023/Month 2023-12", 0, ""}, // all levels exist already
        {"Linked/Day 2024-06-05", ENOTDIR, "Linked"},
        {"Year 2023/../Linked/Day 2024-06-05", EINVAL, "Year 2023/../Linked/Day 2024-06-05"},
        {"File/Day 2024-06-05", ENOTDIR, "File"},
        {"Year 2023//Day", EINVAL, "Year 2023//Day"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.components);
        const auto created = PosixDirectoryChain::createBelow(tree.root(), pieces(row.components));
        if (row.error == 0) {
            EXPECT_TRUE(created);
            EXPECT_TRUE(QFileInfo(tree.path(QString::fromUtf8(row.components))).isDir());
            continue;
        }
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().error, row.error);
        EXPECT_EQ(created.error().path, tree.path(QString::fromUtf8(row.failingPath)));
    }
    // "Linked" points here, so following it would have left a "Day 2024-06-05" behind. The filter
    // counts hidden and system entries as well.
    EXPECT_TRUE(QDir(outside.root()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(PosixDirectoryChainTest, RemovesOnlyAnEmptyFolderReachedWithoutLinks)
{
    test::TemporaryTree tree;
    test::TemporaryTree outside;
    tree.makeDirectory(QStringLiteral("Month/Empty"));
    tree.writeFile(QStringLiteral("Month/Full/a.txt"));
    tree.writeFile(QStringLiteral("Month/File"), "kept");
    tree.makeSymbolicLink(QStringLiteral("Month/LinkToFolder"), outside.makeDirectory(QStringLiteral("Target")));
    outside.makeDirectory(QStringLiteral("Empty"));
    tree.makeSymbolicLink(QStringLiteral("Linked"), outside.root());

    const struct
    {
        const char* components;
        int error; // 0: removed
    } rows[] = {
        {"Month/File", ENOTDIR},   {"Month/Full", ENOTEMPTY}, {"Month/LinkToFolder", ENOTDIR},
        {"Linked/Empty", ENOTDIR}, {"Month/Missing", ENOENT}, {"Month/Empty", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.components);
        const auto removed = PosixDirectoryChain::removeEmptyBelow(tree.root(), pieces(row.components));
        if (row.error == 0) {
            EXPECT_TRUE(removed);
        } else {
            ASSERT_FALSE(removed);
            EXPECT_EQ(removed.error().error, row.error);
        }
        // A refused entry must still be there and a removed one gone; ENOENT is the refusal where
        // nothing existed to begin with. The link test is added because exists() follows links and
        // would miss a dangling one.
        EXPECT_EQ(QFileInfo::exists(tree.path(QString::fromUtf8(row.components))) ||
                      QFileInfo(tree.path(QString::fromUtf8(row.components))).isSymLink(),
                  row.error != 0 && row.error != ENOENT);
    }
    EXPECT_EQ(tree.read(QStringLiteral("Month/File")), QByteArray("kept"));
    // "Linked/Empty" is an empty folder that would have been removable, had the link on the way
    // been followed.
    EXPECT_TRUE(outside.exists(QStringLiteral("Empty")));
    EXPECT_TRUE(outside.exists(QStringLiteral("Target")));
}

} // namespace
} // namespace quorvel
