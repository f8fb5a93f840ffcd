/*
 * Drives a real control server over its socket, with a recording handler in place of the
 * application. Requests arrive either through the control client on another thread or as raw bytes
 * on a local socket, which allows malformed, oversized and pipelined input. The server and the raw
 * sockets share the test's event loop, so a test has to wait with qWaitFor or a similar call for
 * the server to make progress. The fixture takes the instance lock first, because listening
 * requires it.
 */
#include "app/ControlServer.h"
#include "ControlSocketTestSupport.h"
#include "RecordingController.h"
#include "app/ControlProtocol.h"
#include "app/InstanceLock.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

const QJsonObject statusRequest{{u"command"_s, u"status"_s}};

// A socket file bound and then abandoned, as an instance killed with SIGKILL leaves it.
void leaveStaleSocketFile(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(descriptor, 0);
    // The empty braces zero the whole address, which also supplies the zero byte that ends the
    // path copied in below.
    struct ::sockaddr_un address
    {
    };
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Strictly less, so that at least one zero byte remains after the path; a longer path fails
    // the test here instead of overrunning the array.
    ASSERT_LT(std::size_t(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    // Binding creates the file, and closing the descriptor does not remove it. As nothing listens
    // on it, a later connect finds the file but is refused.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<const struct ::sockaddr*>(&address), sizeof(address)), 0);
    ::close(descriptor);
}

// Holds everything a server needs, but leaves listening to each test, so that limits, peer ID and
// handler can be set beforehand.
class ControlServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.isValid());
        // acquire() can fail, so the lock is taken here and not in a member initializer, and its
        // error ends the test with a message.
        auto lock = InstanceLock::acquire(m_folder);
        ASSERT_TRUE(lock) << lock.error().description().toStdString();
        m_lock.emplace(std::move(*lock));
    }

    void listen()
    {
        const auto listening = server.listen(*m_lock);
        ASSERT_TRUE(listening) << listening.error().toStdString();
    }

    // Lines the server writes to a raw connection, until it has written `count` or closed it.
    QList<QJsonObject> exchange(const QByteArray& written, int count)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(written);
        QList<QJsonObject> answers;
        QByteArray received;
        const auto collect = [&] {
            received += socket.readAll();
            qsizetype end;
            while ((end = received.indexOf('\n')) >= 0) {
                // A line that cannot be decoded is kept as an empty object. It still counts
                // towards the expected number and then fails the comparison in the test, instead
                // of making the wait run out.
                answers.append(ControlProtocol::decodeLine(received.left(end)).value_or(QJsonObject()));
                // Removes the line with its end; a partial line stays in the buffer until the rest
                // arrives.
                received.remove(0, end + 1);
            }
            return answers.size() >= count || socket.state() == QLocalSocket::UnconnectedState;
        };
        // Waiting this way runs the event loop, which the server needs in order to answer from the
        // same thread.
        EXPECT_TRUE(QTest::qWaitFor(collect, 10000));
        // One more pass picks up what may have become readable since the last poll.
        collect();
        // Staying open cannot be observed at once, so the connection gets 200 ms to close; false
        // means that it was still open after that time.
        closedAfterExchange = socket.state() == QLocalSocket::UnconnectedState ||
                              QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 200);
        return answers;
    }

    [[nodiscard]] QString socketPath() const { return m_folder.controlSocketPath(); }

    QTemporaryDir m_base;
    // The order of these members matters. The folder is built from the base path and the server
    // from the handler, and destruction runs backwards: the server goes before its handler and the
    // lock, and the temporary directory goes last.
    RuntimeFolder m_folder{m_base.filePath(u"quorvel"_s), m_base.filePath(u"data"_s)};
    std::optional<InstanceLock> m_lock;
    RecordingController handler;
    ControlServer server{handler};
    bool closedAfterExchange = false;
};

} // namespace

TEST_F(ControlServerTest, carriesARequestToTheHandlerAndItsAnswerBack)
{
    // The answer holds a field of its own, so the comparison shows that the handler's object came
    // back and not some general success.
    handler.answer = ControlProtocol::success({{u"isPaused"_s, true}});
    listen();

    const auto answer = sendFromAnotherThread(socketPath(), statusRequest);
    ASSERT_TRUE(answer) << answer.error().description().toStdString();
    EXPECT_EQ(*answer, ControlProtocol::success({{u"isPaused"_s, true}}));
    ASSERT_EQ(handler.requests.size(), 1);
    EXPECT_EQ(handler.requests.constFirst(), statusRequest);
}

TEST_F(ControlServerTest, replacesASocketFileLeftBehindAndRemovesItsOwnOnClose)
{
    leaveStaleSocketFile(socketPath());
    // Proves the starting point: the file is there, yet the client sees no instance. Without this
    // check the test could pass with no stale file at all.
    ASSERT_EQ(sendFromAnotherThread(socketPath(), statusRequest).error().kind, ControlClientError::Kind::noInstance);

    listen();
    EXPECT_TRUE(sendFromAnotherThread(socketPath(), statusRequest));

    server.close();
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_EQ(sendFromAnotherThread(socketPath(), statusRequest).error().kind, ControlClientError::Kind::noInstance);
}

TEST_F(ControlServerTest, refusesAPeerOfAnotherUserUnanswered)
{
    // The client runs under the current user ID, so expecting the next higher one makes every
    // connection of this test a stranger's.
    server.setExpectedPeerUserId(::getuid() + 1);
    listen();
    // The spy has to exist before the request is sent, since it records only signals emitted after
    // its creation.
    QSignalSpy refused(&server, &ControlServer::peerRefused);

    const auto answer = sendFromAnotherThread(socketPath(), statusRequest);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, ControlClientError::Kind::refused);
    EXPECT_EQ(refused.count(), 1);
    // The refusal must come before the request reaches the handler, not merely before the answer
    // is sent.
    EXPECT_TRUE(handler.requests.isEmpty());
}

TEST_F(ControlServerTest, answersPipelinedLinesInOrderAndMalformedOnesWithAnError)
{
    // Each answer repeats the command it belongs to, which makes a swapped or missing answer
    // visible.
    handler.onRequest = [this](const QJsonObject& request) {
        handler.answer = ControlProtocol::success({{u"echo"_s, request.value(u"command"_s)}});
    };
    listen();

    // Six lines go out but five answers are expected, because the blank line gets none. The last
    // line ends in a carriage return and a line feed and must still be read as a request.
    const QList<QJsonObject> answers =
        exchange("{\"command\":\"pause\"}\nnot json\n[1,2]\n{\"command\":7}\n\n{\"command\":\"status\"}\r\n", 5);
    ASSERT_EQ(answers.size(), 5);
    EXPECT_EQ(answers[0], ControlProtocol::success({{u"echo"_s, u"pause"_s}}));
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(answers[index].value(u"ok"_s), QJsonValue(false));
        EXPECT_TRUE(answers[index].value(u"error"_s).isString());
    }
    EXPECT_EQ(answers[4], ControlProtocol::success({{u"echo"_s, u"status"_s}}));
    // Only "pause" and "status" reach the handler; the three faulty lines are answered without it
    // and leave the connection open.
    EXPECT_EQ(handler.requests.size(), 2);
    EXPECT_FALSE(closedAfterExchange);
}

TEST_F(ControlServerTest, closesTheConnectionOnARequestLineAboveTheBound)
{
    listen();

    // Just within the bound is still a request; one byte more without an end of line is not.
    QByteArray largest = "{\"command\":\"status\",\"pad\":\"";
    // Pads the request to exactly the bound: the filler is the bound less what is already there
    // and less 2 for the closing quote and brace. The end of line sent later is not counted.
    largest += QByteArray(ControlProtocol::maximumRequestBytes - largest.size() - 2, 'x') + "\"}";
    ASSERT_EQ(largest.size(), ControlProtocol::maximumRequestBytes);
    // value(0) gives an empty object when no answer came, so that case fails the comparison and
    // does not read past the end of the list.
    EXPECT_EQ(exchange(largest + '\n', 1).value(0).value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(closedAfterExchange);

    // There is no end of line in these bytes, so the server has to give up on length alone. It
    // still sends one error before it closes the connection.
    const QList<QJsonObject> answers = exchange(QByteArray(ControlProtocol::maximumRequestBytes + 1, ' '), 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].value(u"ok"_s), QJsonValue(false));
    EXPECT_TRUE(closedAfterExchange);
    EXPECT_EQ(handler.requests.size(), 1);
}

TEST_F(ControlServerTest, keepsAnswersInOrderWhileTheHandlerSuspends)
{
    // The first request takes longer than the second: answered side by side, they would swap.
    handler.onRequest = [this](const QJsonObject& request) {
        handler.answer = ControlProtocol::success({{u"echo"_s, request.value(u"command"_s)}});
        // The pause command takes 50 ms and the other 1 ms, so the second would be ready first if
        // both ran at the same time.
        handler.suspendFor = std::chrono::milliseconds(request.value(u"command"_s) == u"pause"_s ? 50 : 1);
    };
    listen();

    const QList<QJsonObject> answers = exchange("{\"command\":\"pause\"}\n{\"command\":\"resume\"}\n", 2);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0], ControlProtocol::success({{u"echo"_s, u"pause"_s}}));
    EXPECT_EQ(answers[1], ControlProtocol::success({{u"echo"_s, u"resume"_s}}));

    // A client that leaves while its answer is pending costs nothing; the next one is served.
    {
        QLocalSocket leaving;
        leaving.connectToServer(socketPath());
        ASSERT_TRUE(leaving.waitForConnected(5000));
        leaving.write("{\"command\":\"status\"}\n");
        // Two requests came from the exchange above, so the third is the leaving client's. Waiting
        // for it makes sure that the connection is dropped while the handler is busy, not before
        // the request was read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return handler.requests.size() == 3; }, 10000));
        leaving.abort();
    }
    // The handler finishes even though nobody is left to take the answer; only then is the next
    // client tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.answered == 3; }, 10000));
    const auto next = sendFromAnotherThread(socketPath(), statusRequest);
    ASSERT_TRUE(next) << next.error().description().toStdString();
    EXPECT_EQ(*next, ControlProtocol::success({{u"echo"_s, u"status"_s}}));
}

TEST_F(ControlServerTest, stopsReadingAClientThatDoesNotTakeItsAnswersAndResumesWhenItDoes)
{
    // Answers far larger than the requests and a small bound, so that the bound is soon reached.
    handler.answer = ControlProtocol::success({{u"pad"_s, QString(1000, u'x')}});
    // At a little over 1000 bytes an answer, some 60 unsent answers reach this bound, whereas all
    // 5000 would come to about 5 MB.
    constexpr qint64 bound = 64 * 1024;
    server.setConnectionLimits({.maximumUnsentBytes = bound, .idleTimeout = std::chrono::minutes(5)});
    listen();

    constexpr int sent = 5000;
    QByteArray requests;
    for (int index = 0; index < sent; ++index)
        requests += "{\"command\":\"status\"}\n";
    QLocalSocket client;
    client.setReadBufferSize(1); // takes next to nothing until told otherwise
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(requests);
    // Starting from -1 makes the loop run at least once. It ends when a 200 ms wait brings no
    // further request, which is taken as the server having stopped reading.
    qsizetype handled = -1;
    while (handler.requests.size() != handled) {
        handled = handler.requests.size();
        QTest::qWait(200);
    }
    const qint64 largestAnswer = ControlProtocol::encodeLine(handler.answer).size();
    // One answer of slack is allowed, because the answer that crosses the bound is still queued
    // whole.
    EXPECT_LE(server.unsentBytes(), bound + largestAnswer);
    // Requests handled can exceed what the bound alone suggests, as the system's socket buffers
    // take some answers too. Fewer than 2500 of 5000 still shows that reading stopped.
    EXPECT_LT(handler.requests.size(), sent / 2);

    // Zero lifts the limit on the client's buffer, so the answers flow again and the server should
    // go on reading.
    client.setReadBufferSize(0);
    int answers = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Only answers equal to the expected one are counted, so a damaged line would keep the
            // total below 5000 and let the wait run out.
            while (client.canReadLine())
                answers += ControlProtocol::decodeLine(client.readLine().trimmed()) == handler.answer ? 1 : 0;
            return answers == sent;
        },
        30000))
        << answers;
    EXPECT_EQ(handler.requests.size(), sent);
}

TEST_F(ControlServerTest, servesABoundedNumberOfClientsAndRefusesOneMore)
{
    server.setMaximumConnections(2);
    listen();
    QLocalSocket first;
    QLocalSocket second;
    for (QLocalSocket* socket : {&first, &second}) {
        socket->connectToServer(socketPath());
        ASSERT_TRUE(socket->waitForConnected(5000));
    }
    // A client counts as connected once the system has queued it, possibly before the server
    // accepts it. The limit is tested only after the server itself counts both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 2; }, 5000));

    QLocalSocket third;
    third.connectToServer(socketPath());
    QByteArray refusal;
    // The third client does get through to the server, but receives one error line and is then
    // closed. The bytes are gathered on every poll because the line and the close may arrive
    // separately.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            refusal += third.readAll();
            return third.state() == QLocalSocket::UnconnectedState;
        },
        5000));
    refusal += third.readAll();
    const auto answer = ControlProtocol::decodeLine(refusal.trimmed());
    ASSERT_TRUE(answer) << refusal.toStdString();
    EXPECT_EQ(answer->value(u"ok"_s), QJsonValue(false));
    EXPECT_TRUE(answer->value(u"error"_s).toString().contains(u"Too many"_s));
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_EQ(first.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(second.state(), QLocalSocket::ConnectedState);

    // Once a client leaves, the next one is served.
    first.disconnectFromServer();
    // The server learns of the departure through its event loop; trying earlier could meet the
    // limit again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 1; }, 5000));
    const auto served = sendFromAnotherThread(socketPath(), statusRequest);
    EXPECT_TRUE(served) << served.error().description().toStdString();
}

TEST_F(ControlServerTest, closesAnIdleConnectionButNotOneWaitingForItsAnswer)
{
    // The answer takes longer than the idle timeout.
    handler.suspendFor = std::chrono::milliseconds(600);
    server.setConnectionLimits({.maximumUnsentBytes = 1024 * 1024, .idleTimeout = std::chrono::milliseconds(200)});
    listen();
    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("{\"command\":\"status\"}\n");

    ASSERT_TRUE(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
    EXPECT_EQ(ControlProtocol::decodeLine(client.readLine().trimmed()), handler.answer);
    EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);

    // Silent afterwards, it is closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, 5000));
}
