// REST requests share a few database connections on the gateway's event-loop thread: callers
// beyond the pool's size wait their turn, a slow statement holds up nobody else, and connections
// the server closed are replaced instead of failing the next requests.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using hl::test::LocalBackend;

namespace {

// A raw connection per caller: the test's HTTP client would queue them on its own.
std::unique_ptr<QTcpSocket> postSlowCall(LocalBackend &backend, double seconds)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(backend.url().host(), quint16(backend.url().port()));
    if (!socket->waitForConnected(10000))
        return nullptr;
    const QByteArray body = "{\"seconds\": " + QByteArray::number(seconds) + '}';
    socket->write("POST /rest/v1/rpc/rest_slow HTTP/1.1\r\nHost: x\r\napikey: " + backend.anonKey().toUtf8() +
                  "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
    socket->flush();
    return socket;
}

QByteArray statusLine(QTcpSocket &socket)
{
    if (!socket.canReadLine() && !socket.waitForReadyRead(30000))
        return {};
    return socket.readLine().trimmed();
}

} // namespace

class RestConcurrencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void moreCallersThanConnectionsAllAnswer();
    void slowStatementHoldsUpNobodyElse();
    void connectionsClosedByTheServerAreReplaced();
    void bodyLargerThanTheSocketBuffersIsStoredWhole();
};

void RestConcurrencyTest::initTestCase()
{
    hl::test::RestTestData::prepare(LocalBackend::instance());
}

void RestConcurrencyTest::moreCallersThanConnectionsAllAnswer()
{
    auto &backend = LocalBackend::instance();
    std::vector<std::unique_ptr<QTcpSocket>> callers;
    for (int i = 0; i < 20; ++i) {
        callers.push_back(postSlowCall(backend, 0.2));
        QVERIFY(callers.back());
    }
    for (auto &caller : callers)
        QCOMPARE(statusLine(*caller), QByteArray("HTTP/1.1 204 No Content"));
}

void RestConcurrencyTest::slowStatementHoldsUpNobodyElse()
{
    auto &backend = LocalBackend::instance();
    // Well inside the signed-out caller's statement time-out.
    const std::unique_ptr<QTcpSocket> slow = postSlowCall(backend, 2);
    QVERIFY(slow);
    // Let the slow call reach the database first.
    QTRY_COMPARE(backend.sqlValue(QStringLiteral("select count(*) from pg_stat_activity "
                                                 "where query like '%rest_slow%' and state = 'active' "
                                                 "and pid <> pg_backend_pid()")),
                 QStringLiteral("1"));

    const auto quick = backend.request("GET", QStringLiteral("/rest/v1/rest_authors?select=id"));
    QCOMPARE(quick.status, 200);
    QCOMPARE(slow->bytesAvailable(), 0); // still waiting: the quick one went past it
    QCOMPARE(statusLine(*slow), QByteArray("HTTP/1.1 204 No Content"));
}

void RestConcurrencyTest::connectionsClosedByTheServerAreReplaced()
{
    auto &backend = LocalBackend::instance();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(backend.request("GET", QStringLiteral("/rest/v1/rest_authors?select=id")).status, 200);
    QVERIFY(backend
                .sqlValue(QStringLiteral("select count(*) from pg_stat_activity "
                                         "where application_name = 'hearthloom-rest'"))
                .toInt() > 0);
    backend.sql(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                               "where application_name = 'hearthloom-rest'"));
    QTRY_COMPARE(backend.sqlValue(QStringLiteral("select count(*) from pg_stat_activity "
                                                 "where application_name = 'hearthloom-rest'")),
                 QStringLiteral("0"));

    for (int i = 0; i < 3; ++i)
        QCOMPARE(backend.request("GET", QStringLiteral("/rest/v1/rest_authors?select=id")).status, 200);
}

// Several megabytes do not fit the database socket at once: the statement goes out in parts while
// the event loop goes on.
void RestConcurrencyTest::bodyLargerThanTheSocketBuffersIsStoredWhole()
{
    auto &backend = LocalBackend::instance();
    backend.sql(QStringLiteral("truncate public.rest_log"));
    const QByteArray note(4 * 1024 * 1024, 'n');
    const auto reply =
        backend.request("POST", QStringLiteral("/rest/v1/rest_log"), "{\"note\": \"" + note + "\"}",
                        backend.serviceKey(), {{"Content-Type", "application/json"}});
    QCOMPARE(reply.status, 201);
    QCOMPARE(backend.sqlValue(QStringLiteral("select length(note) from public.rest_log")),
             QString::number(note.size()));
}

HL_REGISTER_TEST(RestConcurrencyTest);
#include "tst_rest_concurrency.moc"
