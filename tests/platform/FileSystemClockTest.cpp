#include "platform/FileSystemClock.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Shared memory is always tmpfs; the kernel's own files and what cannot be reached are not trusted.
TEST(FileSystemClockTest, TrustsLocalFileSystemsOnly)
{
    EXPECT_TRUE(FileSystemClock::stampsWithThisMachinesClock(QStringLiteral("/dev/shm")));
    EXPECT_FALSE(FileSystemClock::stampsWithThisMachinesClock(QStringLiteral("/proc/self/stat")));
    EXPECT_FALSE(FileSystemClock::stampsWithThisMachinesClock(QStringLiteral("/nonexistent/file")));
}

} // namespace
} // namespace quorvel
