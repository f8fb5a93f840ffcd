/*
 * Checks which paths count as source files for a given root and maximum depth. A small tree with
 * nested files, a similarly named sibling folder and a symbolic link is built first, then a table
 * of paths is run against it.
 */
#include "controller/SupportedSourceURL.h"
#include "controller/ExistingFileOrganizationScope.h"

#include "support/TemporaryTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(SupportedSourceURLTest, DepthPrefixAndRealDirectoryRules)
{
    test::TemporaryTree tree;
    tree.writeFile(QStringLiteral("Downloads/top.txt"));
    tree.writeFile(QStringLiteral("Downloads/Sub/inner.txt"));
    tree.writeFile(QStringLiteral("Downloads/Sub/Deeper/deep.txt"));
    tree.writeFile(QStringLiteral("Downloads2/sibling.txt"));
    tree.writeFile(QStringLiteral("Elsewhere/real.txt"));
    // Downloads/Linked/real.txt therefore exists when the link is followed and lies within depth
    // 2, which leaves the link as the reason to refuse it.
    tree.makeSymbolicLink(QStringLiteral("Downloads/Linked"), tree.path(QStringLiteral("Elsewhere")));
    const QString root = tree.path(QStringLiteral("Downloads"));

    const int top = maximumDepth(ExistingFileOrganizationScope::topLevel);
    const int deep = maximumDepth(ExistingFileOrganizationScope::includingImmediateSubfolders);
    ASSERT_EQ(top, 1);
    ASSERT_EQ(deep, 2);

    struct Row
    {
        const char* relative;
        int maximumDepth;
        bool expected;
    };
    // Depth counts the path components below the root: top.txt is 1, Sub/inner.txt is 2 and
    // Sub/Deeper/deep.txt is 3, so the last is refused even with the limit of 2.
    const Row rows[] = {
        {"Downloads/top.txt", top, true},
        {"Downloads/Sub/inner.txt", top, false},
        {"Downloads/Sub/inner.txt", deep, true},
        {"Downloads/Sub/Deeper/deep.txt", deep, false},
        {"Downloads", deep, false},                 // the root itself
        {"Downloads2/sibling.txt", deep, false},    // shares a text prefix only
        {"Downloads/Linked/real.txt", deep, false}, // reached through a link
        {"Downloads/Gone/file.txt", deep, false},   // through a folder that does not exist
        {"Downloads/./Sub/../top.txt", top, true},  // standardised first
        {"Downloads/top.txt", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.relative) + " depth " + std::to_string(row.maximumDepth));
        EXPECT_EQ(isSupportedSourceURL(tree.path(QString::fromLatin1(row.relative)), root, row.maximumDepth),
                  row.expected);
    }
    // A root given with a trailing slash is the same root.
    EXPECT_TRUE(isSupportedSourceURL(tree.path(QStringLiteral("Downloads/top.txt")), root + u'/', 1));
}

} // namespace
} // namespace quorvel
