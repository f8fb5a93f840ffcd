/*
 * Runs headless sessions in a temporary runtime folder and checks what they print, when they claim
 * the instance and what they leave behind. A factory passed to the session creates a recording
 * controller; the fixture keeps a plain pointer to it, publishes statuses through it and reads the
 * printed lines from a string. The clock can be passed in as well, so the time stamps can be
 * compared exactly.
 */
#include "app/HeadlessSession.h"
#include "ControlSocketTestSupport.h"
#include "RecordingController.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Shares one folder, output and factory between the sessions of a test, so that two of them can
// compete for the same instance. The controller pointer is valid only after a successful start and
// while that session lives.
class HeadlessSessionTest : public ::testing::Test
{
protected:
    // The session owns the controller; the test keeps a view of it.
    ShellControllerFactory factory()
    {
        return [this] {
            auto made = std::make_unique<RecordingController>();
            controller = made.get();
            ++built;
            // Built only once this process is the instance.
            lockHeldWhenBuilt = !InstanceLock::acquire(m_folder).has_value();
            return made;
        };
    }

    [[nodiscard]] QStringList lines() const { return m_output.split(u'\n', Qt::SkipEmptyParts); }

    QTemporaryDir m_base;
    RuntimeFolder m_folder{m_base.filePath(u"quorvel"_s), m_base.filePath(u"data"_s)};
    QString m_output;
    // The stream writes into the string declared just above, which must therefore be created
    // before it and outlive it.
    QTextStream m_out{&m_output};
    RecordingController* controller = nullptr;
    int built = 0;
    bool lockHeldWhenBuilt = false;
    const QDateTime m_moment = QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC);
};

} // namespace

TEST_F(HeadlessSessionTest, printsEachNewStatusLineWithItsTimeAndStopsCleanly)
{
    // The fixed clock gives every line the same stamp.
    HeadlessSession session(m_folder, factory(), m_out, [this] { return m_moment; });
    ASSERT_TRUE(session.start());
    ASSERT_EQ(built, 1);
    EXPECT_TRUE(lockHeldWhenBuilt);
    EXPECT_EQ(controller->startCount, 1);
    ASSERT_TRUE(QFile::exists(m_folder.controlSocketPath()));
    // The answer proves that the socket file belongs to a server that is listening, beyond the
    // file merely being there.
    EXPECT_TRUE(sendFromAnotherThread(m_folder.controlSocketPath(), {{u"command"_s, u"status"_s}}));

    controller->publish(u"已授权“下载”文件夹。"_s, true);
    controller->publish(u"已授权“下载”文件夹。"_s, true); // not new: not printed again
    controller->publish(u"自动整理已暂停。"_s, true);
    // A status that quotes a stranger's name stays one line that cannot steer the terminal.
    controller->publish(u"已整理 a\x1b]0;x\x07\nforged"_s, true);

    const QString stamp = HeadlessSession::timestamp(m_moment);
    const QStringList printed = lines();
    // Two lines come from the start, the socket path and the setup hint. The first status adds
    // itself and the watching notice, the repeated one adds nothing, and the last two add one
    // each: 2 + 2 + 0 + 1 + 1 = 6.
    ASSERT_EQ(printed.size(), 6);
    for (const QString& line : printed)
        EXPECT_TRUE(line.startsWith(stamp + u' ')) << line.toStdString();
    EXPECT_TRUE(printed[0].contains(m_folder.controlSocketPath()));
    EXPECT_TRUE(printed[1].contains(u"run 'quorvel setup'"_s)); // no folder when the start finished
    EXPECT_EQ(printed[2], stamp + u" 已授权“下载”文件夹。"_s);
    EXPECT_TRUE(printed[3].endsWith(u"Watching the Downloads folder for new downloads."_s));
    EXPECT_EQ(printed[4], stamp + u" 自动整理已暂停。"_s);
    // The escape, bell and newline characters appear as visible text. A raw newline would have
    // made "forged" a line of its own, without a stamp.
    EXPECT_EQ(printed[5], stamp + u" 已整理 a\\x1b]0;x\\x07\\nforged"_s);

    QSignalSpy finished(&session, &HeadlessSession::finished);
    session.stop();
    session.stop(); // a second signal changes nothing
    // Whatever waits for finished must be told once, however often stop is called, and the
    // controller is likewise stopped a single time.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(controller->stopCount, 1);
    EXPECT_FALSE(QFile::exists(m_folder.controlSocketPath()));
    // The claim lasts until the session is gone, after the controller.
    EXPECT_FALSE(InstanceLock::acquire(m_folder));
}

TEST_F(HeadlessSessionTest, repeatsTheSetupHintWhenAccessIsLost)
{
    HeadlessSession session(m_folder, factory(), m_out, [this] { return m_moment; });
    ASSERT_TRUE(session.start());
    controller->publish(u"已授权“下载”文件夹。"_s, true);
    controller->publish(u"“下载”文件夹授权已失效，请重新授权：…"_s, false);
    // The first hint is printed at the start, when there is no folder yet, and the second when
    // access turns from granted to lost.
    EXPECT_EQ(lines().filter(u"run 'quorvel setup'"_s).size(), 2);
}

TEST_F(HeadlessSessionTest, aSecondSessionRefusesAndBuildsNoController)
{
    HeadlessSession first(m_folder, factory(), m_out);
    ASSERT_TRUE(first.start());

    HeadlessSession second(m_folder, factory(), m_out);
    const auto started = second.start();
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().contains(u"already running"_s));
    // The count stays at the first session's controller: the second start has to fail before it
    // calls the factory.
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(QFile::exists(m_folder.controlSocketPath())); // the first one's socket is left alone
}

TEST_F(HeadlessSessionTest, timeStampsAreLocalTimeWithItsOffset)
{
    // The moments differ in season and in offset. The last one is 01:30 at five hours ahead of
    // UTC, so its local date may be a different day.
    for (const QDateTime& moment : {m_moment, QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::UTC),
                                    QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone(3600 * 5))}) {
        SCOPED_TRACE(moment.toString(Qt::ISODate).toStdString());
        const QString stamp = HeadlessSession::timestamp(moment);
        static const QRegularExpression format(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"_s);
        EXPECT_TRUE(format.match(stamp).hasMatch()) << stamp.toStdString();
        // QDateTime compares instants, not their notation, so this holds only if the printed
        // offset fits the printed local time.
        EXPECT_EQ(QDateTime::fromString(stamp, Qt::ISODate), moment);
        // The first 19 characters are the date, the T and the time to the second, without the
        // offset.
        EXPECT_EQ(stamp.left(19), moment.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s));
    }
}
