// The gateway in front of every service: key check, CORS, unknown routes, and a client that gives
// up before its answer is ready.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

using hl::test::LocalBackend;

// Sends requests to the shared LocalBackend and checks what the gateway itself decides. Most tests
// use backend.request(); the two about HEAD bodies and early disconnects write to a raw socket,
// because they depend on the exact bytes and on when the connection closes.
class GatewayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void apiKeyCheck_data();
    void apiKeyCheck();
    void apiKeyInQueryIsAccepted();
    void preflightIsAnswered();
    void unknownPathIs404();
    void headAnswersCarryNoBody_data();
    void headAnswersCarryNoBody();
    void clientThatHangsUpDoesNotHurtTheNext();
};

void GatewayTest::initTestCase()
{
    LocalBackend::instance();
}

void GatewayTest::apiKeyCheck_data()
{
    QTest::addColumn<QByteArray>("apiKey");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The rows need the running backend, since the keys are its own and cannot be written down
    // here.
    auto &backend = LocalBackend::instance();
    const QString user = QStringLiteral("00000000-0000-0000-0000-000000000001");
    QTest::newRow("anon key") << backend.anonKey().toUtf8() << 200 << QString();
    QTest::newRow("service key") << backend.serviceKey().toUtf8() << 200 << QString();
    QTest::newRow("none") << QByteArray() << 401 << QStringLiteral("No API key found in request");
    QTest::newRow("garbage") << QByteArray("not-a-key") << 401 << QStringLiteral("Invalid API key");
    // This token comes from the backend too, but it stands for a user, and the apikey header takes
    // only the project's keys.
    QTest::newRow("a user token is no project key")
        << backend.mintToken(user).toUtf8() << 401 << QStringLiteral("Invalid API key");
    // Only the last two characters are replaced, by "xx", so the key keeps its length and nearly
    // all of its text.
    QByteArray forged = backend.anonKey().toUtf8();
    forged.chop(2);
    QTest::newRow("bad signature") << forged + "xx" << 401 << QStringLiteral("Invalid API key");
}

void GatewayTest::apiKeyCheck()
{
    QFETCH(QByteArray, apiKey);
    QFETCH(int, status);
    QFETCH(QString, message);

    auto &backend = LocalBackend::instance();
    const auto reply = backend.request("GET", QStringLiteral("/rest/v1/automation_templates?select=id"), {},
                                       {}, {{"apikey", apiKey}, {"Authorization", {}}});
    QCOMPARE(reply.status, status);
    // The accepted rows have no message, and their body is a result, not an error object.
    if (!message.isEmpty()) {
        QCOMPARE(reply.json().object().value(QStringLiteral("message")).toString(), message);
        QVERIFY(reply.json().object().contains(QStringLiteral("hint")));
    }
}

void GatewayTest::apiKeyInQueryIsAccepted()
{
    auto &backend = LocalBackend::instance();
    // The key is in the URL and the apikey header is passed empty, so the query parameter has to
    // be what lets the request in.
    const auto reply = backend.request(
        "GET", QStringLiteral("/rest/v1/automation_templates?select=id&apikey=") + backend.anonKey(), {}, {},
        {{"apikey", {}}});
    QCOMPARE(reply.status, 200);
}

void GatewayTest::preflightIsAnswered()
{
    auto &backend = LocalBackend::instance();
    // Browsers send a preflight without credentials, so it has to be answered without a key; both
    // credential headers are passed empty here.
    const auto reply = backend.request("OPTIONS", QStringLiteral("/rest/v1/automation_templates"), {}, {},
                                       {{"apikey", {}},
                                        {"Authorization", {}},
                                        {"Origin", "http://localhost:3000"},
                                        {"Access-Control-Request-Method", "POST"},
                                        {"Access-Control-Request-Headers", "apikey, prefer"}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Access-Control-Allow-Origin"), QByteArray("*"));
    // The requested header names come back as they were asked for. The methods go beyond the
    // request: it names POST, and PATCH is offered as well.
    QCOMPARE(reply.header("Access-Control-Allow-Headers"), QByteArray("apikey, prefer"));
    QVERIFY(reply.header("Access-Control-Allow-Methods").contains("PATCH"));
}

void GatewayTest::unknownPathIs404()
{
    const auto reply = LocalBackend::instance().request("GET", QStringLiteral("/nothing/here"));
    QCOMPARE(reply.status, 404);
}

// The rows mix a success with errors from several services, because an error answer would normally
// carry a body too and has to leave it out in the same way.
void GatewayTest::headAnswersCarryNoBody_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");

    QTest::newRow("rest rows") << QByteArray("/rest/v1/automation_templates?select=id") << 200;
    QTest::newRow("rest unknown table") << QByteArray("/rest/v1/no_such_table") << 404;
    QTest::newRow("storage object") << QByteArray("/storage/v1/object/note-images/missing.png") << 400;
    QTest::newRow("auth user without a token") << QByteArray("/auth/v1/user") << 401;
    QTest::newRow("function without a token") << QByteArray("/functions/v1/no-such-function") << 401;
    QTest::newRow("unknown path") << QByteArray("/nothing/here") << 404;
}

// A body after HEAD's headers would be read as the next answer on the connection.
void GatewayTest::headAnswersCarryNoBody()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);

    auto &backend = LocalBackend::instance();
    // An HTTP client library would hide stray bytes after the headers, so the test reads the
    // connection itself.
    QTcpSocket socket;
    socket.connectToHost(backend.url().host(), quint16(backend.url().port()));
    QVERIFY(socket.waitForConnected(10000));
    const QByteArray key = backend.anonKey().toUtf8();
    // HTTP/1.1 keeps a connection open unless told otherwise, which lets both requests use the
    // same socket.
    const auto send = [&](const QByteArray &method, const QByteArray &path) {
        socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: x\r\napikey: " + key + "\r\n\r\n");
    };
    // Checks what has already arrived before it waits, and may read past the text it looks for.
    // The 10 seconds apply to each wait, not to the whole read; false means nothing more came.
    const auto readUntil = [&](const QByteArray &text, QByteArray &received) {
        while (!received.contains(text)) {
            if (!socket.waitForReadyRead(10000))
                return false;
            received += socket.readAll();
        }
        return true;
    };

    send("HEAD", target);
    QByteArray received;
    QVERIFY(readUntil("\r\n\r\n", received));
    // The status line starts with "HTTP/1.1 ", which is 9 characters, so the three digits of the
    // code begin at index 9.
    QCOMPARE(received.mid(9, 3).toInt(), status);
    // The 4 steps over the blank line, so headEnd is where a wrongly sent body would begin.
    const qsizetype headEnd = received.indexOf("\r\n\r\n") + 4;

    // The next answer on the same connection follows the headers directly.
    send("GET", "/rest/v1/automation_templates?select=id");
    // "[]" is the body of the second answer, so this relies on the anon key getting no rows from
    // that table.
    QVERIFY(readUntil("[]", received));
    QVERIFY2(received.mid(headEnd).startsWith("HTTP/1.1 200"), received.mid(headEnd, 80).constData());
}

void GatewayTest::clientThatHangsUpDoesNotHurtTheNext()
{
    auto &backend = LocalBackend::instance();
    // A slow statement, and the client disconnects before the answer is ready.
    QTcpSocket socket;
    socket.connectToHost(backend.url().host(), quint16(backend.url().port()));
    QVERIFY(socket.waitForConnected(10000));
    // The REST tests' own tables and functions have to exist before the call to rest_slow below.
    hl::test::RestTestData::prepare(backend);
    // The 0.3 seconds give the client time to disconnect while the statement is still running.
    const QByteArray body = R"({"seconds": 0.3})";
    const QByteArray request =
        "POST /rest/v1/rpc/rest_slow HTTP/1.1\r\nHost: x\r\napikey: " + backend.anonKey().toUtf8() +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
    socket.write(request);
    // abort() throws away unsent data, so without this wait the request might never reach the
    // gateway.
    QVERIFY(socket.waitForBytesWritten(10000));
    socket.abort();

    // A new request after the broken one: the gateway must still be running and able to query the
    // database.
    const auto reply = backend.request("GET", QStringLiteral("/rest/v1/automation_templates?select=id"));
    QCOMPARE(reply.status, 200);
}

HL_REGISTER_TEST(GatewayTest);
#include "tst_gateway.moc"
