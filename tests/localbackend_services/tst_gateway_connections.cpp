// How the gateway keeps its HTTP/1.1 connections, on raw connections: answers leave in the order
// the requests came, even when a later one could be answered sooner; a client that asks for the
// connection to end (or speaks HTTP/1.0) has it closed after its answer; a client that waits to be
// told before it sends its body is told to go on; a plain request on the realtime socket's path is
// told to upgrade.
#include "raw_connection.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

#include <optional>

using hl::test::Answer;
using hl::test::LocalBackend;
using hl::test::RawConnection;

namespace {

QByteArray request(const QByteArray &requestLine, const QByteArray &headers = {}, const QByteArray &body = {})
{
    return requestLine + "\r\nHost: 127.0.0.1\r\napikey: " + LocalBackend::instance().anonKey().toUtf8() +
           "\r\nContent-Type: application/json\r\n" + headers +
           (body.isEmpty() ? QByteArray() : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
           "\r\n" + body;
}

} // namespace

class GatewayConnectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answersInTheOrderOfTheRequests();
    void endsTheConnectionWhenTheClientAsks_data();
    void endsTheConnectionWhenTheClientAsks();
    void tellsAWaitingClientToSendItsBody();
    void tellsAPlainRequestOnTheRealtimePathToUpgrade();
};

void GatewayConnectionsTest::initTestCase()
{
    LocalBackend &backend = LocalBackend::instance();
    backend.sql(QStringLiteral("create or replace function public.slow_one() returns int language sql as "
                               "'select 1 from pg_sleep(0.3)';"
                               "grant execute on function public.slow_one() to anon;"));
}

void GatewayConnectionsTest::answersInTheOrderOfTheRequests()
{
    RawConnection connection;
    QVERIFY(connection.connected());
    // The preflight needs no database and could be answered while the call still sleeps.
    connection.send(request("POST /rest/v1/rpc/slow_one HTTP/1.1", {}, "{}") +
                    request("OPTIONS /rest/v1/notes HTTP/1.1"));
    const std::optional<Answer> first = connection.nextAnswer();
    QVERIFY(first);
    QCOMPARE(first->status, 200);
    QCOMPARE(first->body, QByteArray("1"));
    const std::optional<Answer> second = connection.nextAnswer();
    QVERIFY(second);
    QCOMPARE(second->status, 200);
    QVERIFY(second->head.contains("Access-Control-Allow-Methods: "));
    QVERIFY(second->body.isEmpty());
}

void GatewayConnectionsTest::endsTheConnectionWhenTheClientAsks_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Connection: close")
        << request("GET /rest/v1/rpc/slow_one HTTP/1.1", "Connection: close\r\n");
    QTest::newRow("HTTP/1.0") << request("GET /rest/v1/rpc/slow_one HTTP/1.0");
}

void GatewayConnectionsTest::endsTheConnectionWhenTheClientAsks()
{
    QFETCH(QByteArray, bytes);
    RawConnection connection;
    QVERIFY(connection.connected());
    connection.send(bytes);
    const std::optional<Answer> answer = connection.nextAnswer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);
    QCOMPARE(answer->body, QByteArray("1"));
    QVERIFY(answer->head.contains("\r\nConnection: close"));
    QVERIFY(connection.closedByServer());
}

void GatewayConnectionsTest::tellsAWaitingClientToSendItsBody()
{
    RawConnection connection;
    QVERIFY(connection.connected());
    const QByteArray body = "{}";
    connection.send(
        request("POST /rest/v1/rpc/slow_one HTTP/1.1",
                "Expect: 100-continue\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"));
    const std::optional<Answer> goOn = connection.nextAnswer();
    QVERIFY(goOn);
    QCOMPARE(goOn->status, 100);
    connection.send(body);
    const std::optional<Answer> answer = connection.nextAnswer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);
    QCOMPARE(answer->body, QByteArray("1"));
}

void GatewayConnectionsTest::tellsAPlainRequestOnTheRealtimePathToUpgrade()
{
    RawConnection connection;
    QVERIFY(connection.connected());
    connection.send(request("GET /realtime/v1/websocket HTTP/1.1"));
    const std::optional<Answer> answer = connection.nextAnswer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 426);
    QCOMPARE(answer->json(), QJsonObject({{QStringLiteral("message"), QStringLiteral("Upgrade Required")}}));
}

HL_REGISTER_TEST(GatewayConnectionsTest);

#include "tst_gateway_connections.moc"
