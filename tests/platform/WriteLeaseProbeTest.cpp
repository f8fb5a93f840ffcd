/*
 * Checks a probe that tells whether a file is open through anything but the descriptor given. The
 * main test takes one descriptor through four states in a fixed order: alone, opened by another
 * process, opened again by this process, and alone once more. Each block closes its extra opener
 * at its end, on which the next block relies.
 */
#include "platform/WriteLeaseProbe.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "support/ForeignProcessLock.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace quorvel {
namespace {

UniqueFd openForProbe(const QString& path)
{
    // O_NONBLOCK keeps open() from waiting on a pipe, and O_NOFOLLOW makes it fail on a symbolic
    // link.
    return UniqueFd(::open(PosixPath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
}

TEST(WriteLeaseProbeTest, SeesEveryOtherOpenerOfTheFile)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("movie.mkv"), QByteArrayLiteral("partial"));
    const UniqueFd ours = openForProbe(file);
    ASSERT_TRUE(ours);
    ASSERT_EQ(WriteLeaseProbe::probe(ours.get()), WriteLeaseProbe::Result::notOpenElsewhere)
        << "this file system refuses leases; the probe cannot be tested here";

    {
        SCOPED_TRACE("another process keeps it open");
        const test::ForeignProcessLock other(file, test::ForeignProcessLock::Mode::openOnly);
        ASSERT_TRUE(other.isHeld());
        EXPECT_EQ(WriteLeaseProbe::probe(ours.get()), WriteLeaseProbe::Result::openElsewhere);
    }
    {
        SCOPED_TRACE("a second descriptor of our own");
        // Openers in the same process count too, although the descriptor belongs to us.
        const UniqueFd writer(::open(PosixPath::encode(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
        ASSERT_TRUE(writer);
        EXPECT_EQ(WriteLeaseProbe::probe(ours.get()), WriteLeaseProbe::Result::openElsewhere);
    }
    {
        SCOPED_TRACE("everyone closed it again; the probe left no lease behind");
        EXPECT_EQ(WriteLeaseProbe::probe(ours.get()), WriteLeaseProbe::Result::notOpenElsewhere);
        // F_UNLCK means that the descriptor holds no lease.
        EXPECT_EQ(::fcntl(ours.get(), F_GETLEASE), F_UNLCK);
    }
}

TEST(WriteLeaseProbeTest, AFolderIsNotSomethingItCanJudge)
{
    test::TemporaryTree tree;
    const UniqueFd folder(
        ::open(PosixPath::encode(tree.makeDirectory(QStringLiteral("x"))).constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder);
    EXPECT_EQ(WriteLeaseProbe::probe(folder.get()), WriteLeaseProbe::Result::unsupported);
}

} // namespace
} // namespace quorvel
