/*
 * Runs hl::HttpClient against a LoopbackServer on the same machine and checks what arrives on both
 * sides. Single requests go through send, streamed ones through collect or a small coroutine in
 * the test, and runTask drives either to its end. Tests of failing requests wrap the task in
 * failureOf, which turns the thrown hl::HttpError into a value whose kind, status and text can be
 * compared.
 */
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "loopback_server.h"
#include "run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <QCoroAsyncGenerator>

using namespace std::chrono_literals;

namespace {

hl::HttpRequest request(const QUrl &url)
{
    hl::HttpRequest request;
    request.url = url;
    return request;
}

// Runs a request that must fail and hands back its error.
template<typename T>
hl::HttpError failureOf(QCoro::Task<T> task)
{
    // Only hl::HttpError is caught, so another exception type passes through and fails the test. A
    // request that succeeds reaches the throw below instead of returning a made-up error.
    try {
        runTask(std::move(task));
    } catch (const hl::HttpError &error) {
        return error;
    }
    throw std::runtime_error("the request did not fail");
}

// With a pacer, the server is told to write its next chunk only after the current one has been
// stored. Without one, the stream is simply read to its end or to its error, which passes through
// to the caller.
QCoro::Task<QList<QByteArray>> collect(hl::HttpClient &client, hl::HttpRequest request,
                                       LoopbackServer *pacer = nullptr)
{
    QList<QByteArray> chunks;
    QCORO_FOREACH(const QByteArray &chunk, client.stream(std::move(request)))
    {
        chunks.append(chunk);
        if (pacer)
            pacer->writeNextChunk();
    }
    co_return chunks;
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendsMethodHeadersAndBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("GET") << QByteArray("GET") << QByteArray();
        QTest::addRow("POST") << QByteArray("POST") << QByteArray("{\"q\":\"한글\"}");
        QTest::addRow("PUT") << QByteArray("PUT") << QByteArray("put body");
        QTest::addRow("PATCH") << QByteArray("PATCH") << QByteArray("patch body");
        QTest::addRow("DELETE") << QByteArray("DELETE") << QByteArray();
        // The test compares the echoed method with method.toUpper(), so this row expects "post" to
        // arrive as "POST".
        QTest::addRow("lower-case verb") << QByteArray("post") << QByteArray("x");
    }

    void sendsMethodHeadersAndBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        hl::HttpClient client;
        hl::HttpRequest req = request(server.url(QStringLiteral("/echo")));
        req.method = method;
        req.body = body;
        req.headers = {{"X-Test", "present"}, {"Content-Type", "application/json"}};

        const hl::HttpResponse response = runTask(client.send(req));

        QCOMPARE(response.status, 200);
        // The name is asked for in capitals on purpose: looking up a header must not depend on its
        // case.
        QCOMPARE(response.header("CONTENT-TYPE"), QByteArray("application/json"));
        const QJsonObject echo = QJsonDocument::fromJson(response.body).object();
        QCOMPARE(echo.value(u"method").toString().toLatin1(), method.toUpper());
        QCOMPARE(echo.value(u"body").toString().toUtf8(), body);
        QCOMPARE(echo.value(u"x-test").toString(), QStringLiteral("present"));
    }

    void followsRedirect()
    {
        LoopbackServer server;
        hl::HttpClient client;
        const hl::HttpResponse response =
            runTask(client.send(request(server.url(QStringLiteral("/redirect")))));
        QCOMPARE(response.status, 200);
        QCOMPARE(QJsonDocument::fromJson(response.body).object().value(u"method").toString(),
                 QStringLiteral("GET"));
    }

    void errorStatusCarriesBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("not found") << 404;
        QTest::addRow("server error") << 500;
        QTest::addRow("unavailable") << 503;
    }

    void errorStatusCarriesBody()
    {
        QFETCH(int, status);
        LoopbackServer server;
        hl::HttpClient client;
        const QUrl url = server.url(QStringLiteral("/status/%1").arg(status));

        // Both ways of sending must report a bad status alike. For the streamed one this means the
        // body text ends up in the error, not in a chunk.
        for (const bool streamed : {false, true}) {
            const hl::HttpError error =
                streamed ? failureOf(collect(client, request(url))) : failureOf(client.send(request(url)));
            QCOMPARE(error.kind(), hl::HttpError::Kind::Status);
            QCOMPARE(error.status(), status);
            QCOMPARE(error.bodyText(), QStringLiteral("oops"));
            QVERIFY2(error.message().contains(QString::number(status)), qPrintable(error.message()));
        }
    }

    void timeLimitEndsAHangingRequest()
    {
        LoopbackServer server;
        hl::HttpClient client;
        hl::HttpRequest req = request(server.url(QStringLiteral("/hang")));
        req.timeout = 50ms;
        QCOMPARE(failureOf(client.send(req)).kind(), hl::HttpError::Kind::Timeout);
    }

    void refusedConnectionIsANetworkErrorWithoutTheQuery()
    {
        // Listening on port 0 makes the system pick a free port. Closing the listener again leaves
        // a port number where nothing answers, so the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        hl::HttpClient client;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/v1/models?key=SECRET-KEY").arg(port));

        const hl::HttpError error = failureOf(client.send(request(url)));

        QCOMPARE(error.kind(), hl::HttpError::Kind::Network);
        // The message may name the path, which helps to find the failing call, but not the query,
        // because a key can be part of it.
        QVERIFY2(!error.message().contains(u"SECRET-KEY"), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"/v1/models"), qPrintable(error.message()));
    }

    // Each chunk is only sent after the previous one was received, so the order and count prove the
    // body is handed out as it arrives rather than at the end.
    void streamYieldsChunksAsTheyArrive()
    {
        const QList<QByteArray> chunks{"data: {\"text\":\"Hel\"}\n\n", "data: {\"text\":\"lo\"}\n\n",
                                       "data: [DONE]\n\n"};
        LoopbackServer server(chunks);
        hl::HttpClient client;

        const QList<QByteArray> received =
            runTask(collect(client, request(server.url(QStringLiteral("/stream"))), &server));

        // The network may split a chunk, so more pieces than chunks are fine, but fewer would mean
        // that some were joined while waiting. The joined bytes must match exactly in either case.
        QVERIFY2(received.size() >= chunks.size(), "chunks were held back until the end");
        QCOMPARE(received.join(), chunks.join());
    }

    void silenceLimitEndsAStalledStream()
    {
        LoopbackServer server({"data: first\n\n"});
        hl::HttpClient client;
        hl::HttpRequest req = request(server.url(QStringLiteral("/stream")));
        req.silenceLimit = 50ms;
        // Kept outside the coroutine so that the chunks received before the timeout can still be
        // checked after the exception has ended it.
        QList<QByteArray> received;

        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // variable that outlives the task. Calling a temporary lambda and running the task later
        // would leave them dangling.
        auto consume = [&]() -> QCoro::Task<> {
            QCORO_FOREACH(const QByteArray &chunk, client.stream(req))
            received.append(chunk);
        };
        const hl::HttpError error = failureOf(consume());

        QCOMPARE(error.kind(), hl::HttpError::Kind::Timeout);
        QCOMPARE(received.join(), QByteArray("data: first\n\n"));
    }

    void leavingAStreamEarlyDropsTheConnection()
    {
        LoopbackServer server({"one", "two"});
        hl::HttpClient client;
        auto firstOnly = [&]() -> QCoro::Task<QByteArray> {
            // Returning from inside the loop destroys the generator while "two" is still to come,
            // which is the early exit under test.
            QCORO_FOREACH(const QByteArray &chunk,
                          client.stream(request(server.url(QStringLiteral("/stream")))))
            co_return chunk;
            co_return QByteArray();
        };

        QCOMPARE(runTask(firstOnly()), QByteArray("one"));
        // The server notices the closed connection only when its events are processed, so the
        // check is repeated for a while rather than made once.
        QTRY_VERIFY(server.streamDisconnected());
    }
};

HL_REGISTER_TEST(HttpClientTest);
#include "tst_http_client.moc"
