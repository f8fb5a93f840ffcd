#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A bounded soak: every seed kills a child at a step of its own and recovers in fresh processes.
// `make crash-soak SEEDS=N` runs the long one.
TEST(CrashHarnessTest, MigrationsKilledAtAnyStepLoseNothing)
{
    QProcess harness;
    harness.setProcessChannelMode(QProcess::MergedChannels);
    harness.start(QStringLiteral(QUORVEL_CRASH_HARNESS),
                  {QStringLiteral("soak"), QStringLiteral("--seeds"), QStringLiteral("40"), QStringLiteral("--first"),
                   QStringLiteral("1")});
    ASSERT_TRUE(harness.waitForFinished(280000));
    const QByteArray output = harness.readAll();
    EXPECT_EQ(harness.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(harness.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("files lost: 0\n")) << output.toStdString();
}

} // namespace
} // namespace quorvel
