/*
 * Checks what a probe reports about a file that is idle, locked, or merely open elsewhere, and
 * about paths it must not open. The idle file is probed first, so the later verdicts can be put
 * down to the holder. Each holder is a scoped object, gone before the next one or the closing
 * checks.
 */
#include "platform/FileInUseProbe.h"

#include "support/ForeignProcessLock.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <sys/file.h>

namespace quorvel {
namespace {

using Verdict = FileInUseProbe::Verdict;

TEST(FileInUseProbeTest, TellsLocksFromOtherOpeners)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("movie.mkv"), QByteArrayLiteral("partial"));
    const FileInUseProbe::Result alone = FileInUseProbe::probe(file);
    EXPECT_EQ(alone.verdict, Verdict::notInUse);
    // The "open without a lock" row depends on this ability, so the test stops here where it is
    // lacking.
    ASSERT_TRUE(alone.couldTellOpenDescriptors) << "this file system refuses leases; openers cannot be told here";

    struct Row
    {
        const char* name;
        test::ForeignProcessLock::Mode mode;
        Verdict verdict;
    };
    const Row rows[] = {
        {"exclusive lock", test::ForeignProcessLock::Mode::exclusive, Verdict::lockedElsewhere},
        {"shared lock", test::ForeignProcessLock::Mode::shared, Verdict::lockedElsewhere},
        {"open without a lock", test::ForeignProcessLock::Mode::openOnly, Verdict::openElsewhere},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one iteration, so rows never overlap on the shared file.
        const test::ForeignProcessLock other(file, row.mode);
        ASSERT_TRUE(other.isHeld());
        EXPECT_EQ(FileInUseProbe::probe(file).verdict, row.verdict);
    }
    // The probe keeps nothing: once the others are gone it passes again, and a lock can be taken.
    EXPECT_EQ(FileInUseProbe::probe(file).verdict, Verdict::notInUse);
    // An exclusive lock that the probe had kept would stop this one from being held.
    const test::ForeignProcessLock after(file, test::ForeignProcessLock::Mode::exclusive);
    EXPECT_TRUE(after.isHeld());
}

TEST(FileInUseProbeTest, NeverFollowsALinkNorOpensWhatIsNotThere)
{
    test::TemporaryTree tree;
    const QString target = tree.writeFile(QStringLiteral("real.bin"));
    // The target exists, so the refusal can only come from the link itself.
    EXPECT_EQ(FileInUseProbe::probe(tree.makeSymbolicLink(QStringLiteral("link.bin"), target)).verdict,
              Verdict::cannotOpen);
    EXPECT_EQ(FileInUseProbe::probe(tree.path(QStringLiteral("missing.bin"))).verdict, Verdict::cannotOpen);
}

} // namespace
} // namespace quorvel
