/*
 * Runs the control client against socket servers that misbehave in set ways and checks which kind
 * of error it reports for each. The request is sent from another thread while this one runs the
 * event loop, so the server's handlers can fire in the same process.
 */
#include "ControlSocketTestSupport.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(ControlClient, tellsNoInstanceApartFromAnInstanceThatMisbehaves)
{
    using Kind = ControlClientError::Kind;
    struct Row
    {
        const char* name;
        std::function<void(QLocalSocket*)> serverReply; // none: nobody listens
        Kind expected;
    };
    const QList<Row> rows{
        {"nothing at the socket path", {}, Kind::noInstance},
        {"closed without an answer", [](QLocalSocket* socket) { socket->disconnectFromServer(); }, Kind::refused},
        {"an answer that is not JSON", [](QLocalSocket* socket) { socket->write("hello\n"); }, Kind::malformedAnswer},
        {"an object without ok", [](QLocalSocket* socket) { socket->write("{\"state\":1}\n"); }, Kind::malformedAnswer},
        {"half an answer, then silence", [](QLocalSocket* socket) { socket->write("{\"ok\":"); }, Kind::timedOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"control"_s);
        // Folder and server are new for each row, so no socket or connection of an earlier row can
        // influence the next.
        QLocalServer server;
        if (row.serverReply) {
            ASSERT_TRUE(server.listen(path));
            // The handlers refer to the server and the row of this pass. They run while the send
            // below keeps the event loop going, when both are still alive.
            QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
                QLocalSocket* socket = server.nextPendingConnection();
                // Answer only once the request has arrived, as an instance would.
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &row] {
                    socket->readAll();
                    row.serverReply(socket);
                });
            });
        }
        // The short timeout bounds the row that sends half an answer: no end of line ever comes,
        // so it must wait out the full 500 ms.
        const auto answer = sendFromAnotherThread(path, {{u"command"_s, u"status"_s}}, 500ms);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().kind, row.expected);
        EXPECT_FALSE(answer.error().description().isEmpty());
    }
}
