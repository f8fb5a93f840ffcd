/*
 * Runs the thin file system calls against a real temporary tree, and the path helpers mostly on
 * plain strings. Failures come back as errno values inside the result, so tests check both that a
 * call failed and why. Path standardising is purely textual, while resolving links consults the
 * disk; the two are compared on the same link. A last test reads the monotonic clock twice.
 */
#include "platform/PosixFileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

TEST(PosixFileSystemTest, RenameNeverReplacesAnExistingDestination)
{
    test::TemporaryTree tree;
    const QString source = tree.writeFile(QStringLiteral("a.txt"), "source");
    const QString taken = tree.writeFile(QStringLiteral("b.txt"), "taken");
    const auto refused = PosixFileSystem::renameNoReplace(source, taken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), EEXIST);
    EXPECT_EQ(tree.read(QStringLiteral("b.txt")), QByteArray("taken"));

    const QString dangling = tree.makeSymbolicLink(QStringLiteral("c.txt"), tree.path(QStringLiteral("nowhere")));
    // A check that followed links would find nothing at c.txt and take the name for free.
    const auto ontoLink = PosixFileSystem::renameNoReplace(source, dangling);
    ASSERT_FALSE(ontoLink) << "a dangling link is taken too";
    EXPECT_EQ(ontoLink.error(), EEXIST);

    // Succeeds only if both refusals left the source in place under its old name.
    ASSERT_TRUE(PosixFileSystem::renameNoReplace(source, tree.path(QStringLiteral("d.txt"))));
    EXPECT_EQ(tree.read(QStringLiteral("d.txt")), QByteArray("source"));
    EXPECT_FALSE(tree.exists(QStringLiteral("a.txt")));
}

TEST(PosixFileSystemTest, ExtendedAttributesRoundTrip)
{
    test::TemporaryTree tree;
    const QString folder = tree.makeDirectory(QStringLiteral("folder"));
    EXPECT_FALSE(PosixFileSystem::extendedAttribute(folder, "user.quorvel-test"));
    ASSERT_TRUE(PosixFileSystem::setExtendedAttribute(folder, "user.quorvel-test", "value"));
    EXPECT_EQ(PosixFileSystem::extendedAttribute(folder, "user.quorvel-test"), QByteArray("value"));
    // The second value is shorter on purpose: leftovers of "value" would show up after "v2".
    ASSERT_TRUE(PosixFileSystem::setExtendedAttribute(folder, "user.quorvel-test", "v2"));
    EXPECT_EQ(PosixFileSystem::extendedAttribute(folder, "user.quorvel-test"), QByteArray("v2"));
    const auto missing = PosixFileSystem::setExtendedAttribute(tree.path(QStringLiteral("missing")), "user.x", "1");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
}

TEST(PosixFileSystemTest, BirthTimeIsRecentWhereReported)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("new.txt"));
    const auto born = PosixFileSystem::birthTime(file);
    if (!born)
        GTEST_SKIP() << "this file system does not report birth times";
    // Allows a minute either way, so the file's stamp and the clock read here need not agree
    // exactly.
    EXPECT_LE(qAbs(born->secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_FALSE(PosixFileSystem::birthTime(tree.path(QStringLiteral("missing"))));
}

TEST(PosixPathTest, StandardisesWithoutResolvingLinks)
{
    // A ".." removes the component before it, so "/a/b/../c" gives "/a/c", and at the root it has
    // nothing to remove, so "/.." stays "/". Names that merely start with dots, as in "/a/.b/..c",
    // are ordinary.
    const struct
    {
        const char* input;
        const char* expected;
    } rows[] = {{"/a/./b/", "/a/b"}, {"/a//b", "/a/b"},          {"/a/b/../c", "/a/c"}, {"/", "/"},
                {"/..", "/"},        {"/a/b", "/a/b"},           {"/a/.", "/a"},        {"/a/b/..", "/a"},
                {"//a", "/a"},       {"/a/.b/..c", "/a/.b/..c"}, {"/a/b/", "/a/b"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(PosixPath::standardized(QString::fromLatin1(row.input)), QString::fromLatin1(row.expected));
    }
    test::TemporaryTree tree;
    const QString real = tree.makeDirectory(QStringLiteral("real"));
    tree.makeSymbolicLink(QStringLiteral("link"), real);
    EXPECT_EQ(PosixPath::standardized(tree.path(QStringLiteral("link/x"))), tree.path(QStringLiteral("link/x")));
    // Neither x nor y exists below the link; the missing tail is carried over unchanged onto the
    // resolved folder.
    EXPECT_EQ(PosixPath::resolvingSymlinks(tree.path(QStringLiteral("link/x/y"))), real + QStringLiteral("/x/y"));
    EXPECT_TRUE(PosixPath::isRepresentableName("caf\xc3\xa9"));
    // The byte e9 alone is é in Latin-1 but an incomplete sequence in UTF-8, so the name would not
    // survive conversion to text and back.
    EXPECT_FALSE(PosixPath::isRepresentableName("caf\xe9"));
    // The literal is split because the "a" is a hex digit and would otherwise be read as part of
    // the last escape.
    EXPECT_FALSE(PosixPath::isRepresentableName("\xef\xbb\xbf"
                                                "a.txt"))
        << "a leading BOM would be dropped";
    EXPECT_TRUE(PosixPath::isRepresentableName("a\xef\xbb\xbf.txt"));
}

TEST(PosixPathTest, ComponentsBelowARootAreSpelledInsideIt)
{
    const QString root = QStringLiteral("/home/u/Downloads");
    EXPECT_EQ(PosixPath::componentsBelow(QStringLiteral("/home/u/Downloads/a/./b/"), root),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The root itself is inside, with an empty list; paths outside give no value at all. Callers
    // have to tell the two apart.
    EXPECT_EQ(PosixPath::componentsBelow(root + QStringLiteral("/"), root), QStringList());
    // Shares the root's characters but not its last component, so a bare string prefix test would
    // wrongly accept it.
    EXPECT_FALSE(PosixPath::componentsBelow(QStringLiteral("/home/u/Downloads2/a"), root));
    // The ".." is applied before comparing, which leaves "/home/u/x", outside the root.
    EXPECT_FALSE(PosixPath::componentsBelow(QStringLiteral("/home/u/Downloads/../x"), root));
    EXPECT_FALSE(PosixPath::componentsBelow(QStringLiteral("/home/u"), root));
    EXPECT_FALSE(PosixPath::componentsBelow(QStringLiteral("/home/u/Downloads/a"), QString()));
}

TEST(MonotonicClockTest, NeverGoesBackwards)
{
    const Uptime first = monotonicUptime();
    const Uptime second = monotonicUptime();
    EXPECT_GT(first.count(), 0);
    // Equality is allowed because two reads may fall on the same tick.
    EXPECT_GE(second, first);
}

} // namespace
} // namespace quorvel
