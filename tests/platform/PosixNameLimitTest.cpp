/*
 * Compares the reported name limit of a folder with what pathconf says, and expects no value for a
 * link, a plain file or a missing path.
 */
#include "platform/PosixNameLimit.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorvel {
namespace {

TEST(PosixNameLimitTest, ReportsTheFolderFileSystemLimitWithoutFollowingALink)
{
    test::TemporaryTree tree;
    const QString folder = tree.makeDirectory(QStringLiteral("Day 2024-06-20"));
    const long expected = ::pathconf(PosixPath::encode(folder).constData(), _PC_NAME_MAX);
    // pathconf returns -1 for an error or for no fixed limit, and neither could serve as the
    // expected value.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(PosixNameLimit::maximumNameBytes(folder), int(expected));
    EXPECT_FALSE(PosixNameLimit::maximumNameBytes(tree.makeSymbolicLink(QStringLiteral("link"), folder)));
    EXPECT_FALSE(PosixNameLimit::maximumNameBytes(tree.writeFile(QStringLiteral("file"))));
    EXPECT_FALSE(PosixNameLimit::maximumNameBytes(tree.path(QStringLiteral("missing"))));
}

} // namespace
} // namespace quorvel
