/*
 * Runs real HTTP requests against a small server inside the test process and checks both ends: the
 * bytes that leave the client and the result or error the caller gets back. A test queues an
 * answer on the server, builds a query on the shared connection, waits for its task, then reads
 * the recorded request. Server and connection are made anew before each test function and each
 * data row, so queued answers and recorded requests do not carry over. The two network failure
 * tests need no answer: one silences the server, the other aims at a port nobody listens on.
 */
#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/rest/count_query.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/rest/rest_query.h"
#include "backend/rest/rpc_call.h"
#include "backend/rest/single_query.h"
#include "backend/rest/table_query.h"
#include "recording_server.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <optional>

using hl::backend::BackendConnection;
using hl::backend::BackendException;
using hl::backend::TableQuery;
using hl::test::failureOf;

class RequestPlumbingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The server comes first because the connection is built from its base URL. Assigning the
        // new server also destroys the one left from the previous test, along with its recorded
        // requests.
        m_server = std::make_unique<RecordingServer>();
        m_connection = std::make_shared<BackendConnection>(&m_network, QUrl::fromEncoded(m_server->baseUrl()),
                                                           QStringLiteral("anon-key"));
    }

    void sendsExactBytesAndHeaders()
    {
        const TableQuery notes(m_connection, QStringLiteral("notes"));
        // The values are picked for their encoding: a bare plus can be read as a space in a query
        // string, the Korean word needs UTF-8 percent escapes, and the comma and space sit inside
        // an or-list, where a comma also separates conditions.
        const auto query = notes.select("id")
                               .eq("title", QStringLiteral("a+b 메모"))
                               .orFilter({hl::backend::Condition::ilike("content->0->>insert", "%x, y%")});
        hl::test::waitFor(query.execute());

        QCOMPARE(m_server->requests().size(), 1);
        const RecordingServer::Request &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        // Comparing with the query's own encoding shows that nothing between the builder and the
        // socket re-encoded it. It cannot show that the encoding is right, so the next check pins
        // the bytes: plus becomes %2B, the space %20, and each of the two Korean letters three
        // escaped bytes.
        QCOMPARE(request.target, "/rest/v1/notes?" + query.request().encodedQuery());
        QVERIFY(request.target.contains("a%2Bb%20%EB%A9%94%EB%AA%A8"));
        QCOMPARE(request.header("apikey"), QByteArray("anon-key"));
        // With no access token source set, the key serves twice: as the apikey header and as the
        // bearer token.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer anon-key"));
        QVERIFY(request.header("X-Client-Info").startsWith("hearthloom/"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    void writesCarryJsonAndPreferences()
    {
        const TableQuery notes(m_connection, QStringLiteral("notes"));
        // The queued body is a bare object, not a list, because a query ending in single() asks
        // for the object media type checked below.
        m_server->enqueueJson(201, R"({"id":"n1"})");
        const QJsonObject row =
            hl::test::waitFor(notes.insert(QJsonObject{{"title", "t"}}).select().single().execute());
        QCOMPARE(row.value("id").toString(), QStringLiteral("n1"));

        const RecordingServer::Request &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // This preference is what makes the server send the written row back; without it there
        // would be no body for single() to decode.
        QCOMPARE(request.header("Prefer"), QByteArray("return=representation"));
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
        QCOMPARE(request.body, QByteArray(R"({"title":"t"})"));
    }

    void bearerFollowsTheSession()
    {
        QString token = QStringLiteral("user-jwt");
        // The source captures the variable by reference and is asked again for each request.
        // Changing the variable is therefore enough to change the next bearer, with no new
        // connection or query table.
        m_connection->setAccessTokenSource([&token] { return token; });
        const TableQuery notes(m_connection, QStringLiteral("notes"));
        hl::test::waitFor(notes.select().execute());
        // An empty token does not produce an empty bearer: the second request falls back to the
        // key, while apikey stays the same throughout.
        token.clear(); // signed out
        hl::test::waitFor(notes.select().execute());

        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer user-jwt"));
        QCOMPARE(m_server->requests().at(1).header("Authorization"), QByteArray("Bearer anon-key"));
        QCOMPARE(m_server->requests().at(1).header("apikey"), QByteArray("anon-key"));
    }

    void projectUrlWithPathAndTrailingSlash()
    {
        // The base path must be kept and its trailing slash must not double: "/project/" plus
        // "rest/v1" gives "/project/rest/v1". The space in the table name becomes %20, and a
        // select() without columns is sent as an escaped star.
        const auto connection = std::make_shared<BackendConnection>(
            &m_network, QUrl::fromEncoded(m_server->baseUrl() + "/project/"), QStringLiteral("k"));
        hl::test::waitFor(TableQuery(connection, QStringLiteral("my table")).select().execute());
        QCOMPARE(m_server->requests().first().target, QByteArray("/project/rest/v1/my%20table?select=%2A"));
    }

    void decodesEveryErrorShape_data()
    {
        // httpStatus is what the server sends on the wire; status is what the caller must see.
        // They differ where the body carries a status of its own.
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");

        QTest::newRow("rest unique violation")
            << 409
            << QByteArray("{\"code\":\"23505\",\"message\":\"duplicate key value violates unique constraint "
                          "\\\"u\\\"\","
                          R"("details":"Key (user_name)=(kim) already exists.","hint":null})")
            << 409 << "23505"
            << R"(duplicate key value violates unique constraint "u")"
            << "Key (user_name)=(kim) already exists.";
        // The statusCode in the body, a string, wins over the HTTP status: 400 on the wire is
        // reported as 404. With no code field, the error field supplies the code.
        QTest::newRow("storage keeps its semantic status")
            << 400 << QByteArray(R"({"statusCode":"404","error":"not_found","message":"Object not found"})")
            << 404 << "not_found"
            << "Object not found" << QString();
        // When both code and error are present, code wins and error is not reported.
        QTest::newRow("storage with code")
            << 400
            << QByteArray(R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate",)"
                          R"("message":"The resource already exists"})")
            << 409 << "ResourceAlreadyExists"
            << "The resource already exists" << QString();
        QTest::newRow("auth current shape")
            << 400 << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
            << 400 << "invalid_credentials"
            << "Invalid login credentials" << QString();
        // Here code is a number that repeats the status, so the readable code has to come from
        // error_code, and the text from msg.
        QTest::newRow("auth legacy shape")
            << 422 << QByteArray(R"({"code":422,"error_code":"weak_password","msg":"Password is too weak"})")
            << 422 << "weak_password"
            << "Password is too weak" << QString();
        // The error field is a code here only because error_description supplies the text. In the
        // "function error text" row below, error stands alone and becomes the message, leaving the
        // code empty.
        QTest::newRow("oauth shape") << 400
                                     << QByteArray(
                                            R"({"error":"invalid_grant","error_description":"Bad code"})")
                                     << 400 << "invalid_grant"
                                     << "Bad code" << QString();
        // The hint is not passed on as details; only a details field fills that.
        QTest::newRow("gateway shape")
            << 401 << QByteArray(R"({"message":"Invalid API key","hint":"Check it"})") << 401 << QString()
            << "Invalid API key" << QString();
        QTest::newRow("function error text") << 500 << QByteArray(R"({"error":"key not set"})") << 500
                                             << QString() << "key not set" << QString();
        // A body that is not JSON becomes the message as it stands. The next row covers no body at
        // all, where the message is built from the status so that it is never empty.
        QTest::newRow("plain text") << 502 << QByteArray("Bad Gateway") << 502 << QString() << "Bad Gateway"
                                    << QString();
        QTest::newRow("empty body") << 500 << QByteArray() << 500 << QString()
                                    << "The backend answered with HTTP status 500" << QString();
    }

    void decodesEveryErrorShape()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        m_server->enqueueJson(httpStatus, body);

        const auto error = failureOf(TableQuery(m_connection, QStringLiteral("t")).select().execute());
        QVERIFY(error);
        // QTEST compares with the named column of the current data row, so the expected columns
        // need no QFETCH of their own.
        QTEST(error->status(), "status");
        QTEST(error->code(), "code");
        QTEST(error->message(), "message");
        QTEST(error->details(), "details");
    }

    // Large bodies are parsed on a worker thread; the failure must read the same as for small ones.
    void brokenSuccessBodyIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // One row is 9 bytes, so 100000 of them make about 900 kB. Each copy ends in a comma,
        // which means a further element has to follow before the list can be closed.
        const QByteArray manyRows = QByteArray("{\"id\":1},").repeated(100000);
        const QString notJson = QStringLiteral("The backend sent an answer that is not JSON");
        const QString notAList =
            QStringLiteral("The backend sent one value where a list of rows was expected");
        QTest::newRow("small, cut off") << QByteArray("[{\"id\":") << notJson;
        QTest::newRow("large, cut off") << QByteArray("[" + manyRows + "{\"id\":") << notJson;
        QTest::newRow("small, one object") << QByteArray("{\"id\":1}") << notAList;
        // This body is complete, valid JSON: the last object takes up the trailing comma. It fails
        // for its shape alone, an object where a list is expected, after a full parse.
        QTest::newRow("large, one object")
            << QByteArray("{\"rows\":[" + manyRows + "{\"id\":1}]}") << notAList;
    }

    void brokenSuccessBodyIsAnError()
    {
        QFETCH(QByteArray, body);
        m_server->enqueueJson(200, body);
        const auto error = failureOf(TableQuery(m_connection, QStringLiteral("t")).select().execute());
        QVERIFY(error);
        // The status stays 200 because the exchange itself succeeded. Both kinds of failure,
        // unparseable and wrongly shaped, share one code and differ only in the message.
        QCOMPARE(error->status(), 200);
        QCOMPARE(error->code(), QStringLiteral("invalid_json"));
        QTEST(error->message(), "message");
    }

    void maybeSingleFoldsTheList_data()
    {
        // The server answers with a plain list and the client folds it: no element gives an empty
        // optional, one gives the row, two give an error. For the failing row the value of present
        // is not read.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no row") << QByteArray("[]") << false << false;
        QTest::newRow("one row") << QByteArray(R"([{"id":1}])") << true << false;
        QTest::newRow("two rows") << QByteArray(R"([{"id":1},{"id":2}])") << false << true;
    }

    void maybeSingleFoldsTheList()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        QFETCH(bool, fails);
        m_server->enqueueJson(200, body);
        const auto query = TableQuery(m_connection, QStringLiteral("t")).select().maybeSingle();
        try {
            const std::optional<QJsonObject> row = hl::test::waitFor(query.execute());
            // Reached only when nothing was thrown, so this is the check that catches two rows
            // being accepted quietly.
            QVERIFY(!fails);
            QCOMPARE(row.has_value(), present);
        } catch (const BackendException &error) {
            QVERIFY(fails);
            // The server answered 200; the client makes this error itself, using the status and
            // code that single() gets from a real server, so callers can treat both alike.
            QCOMPARE(error.status(), 406);
            QCOMPARE(error.code(), QStringLiteral("PGRST116"));
            QVERIFY(error.details().contains(QLatin1String("2 rows")));
        }
    }

    void countReadsContentRange_data()
    {
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<qint64>("count");
        QTest::newRow("partial") << QByteArray("0-9/42") << qint64(42);
        QTest::newRow("none") << QByteArray("*/0") << qint64(0);
        // A star after the slash means the server gave no total. The expected -1 is only this
        // table's mark for "must fail", not a value the query returns.
        QTest::newRow("no count") << QByteArray("*/*") << qint64(-1);
    }

    void countReadsContentRange()
    {
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, count);
        m_server->enqueue({200, {{"Content-Range", contentRange}}, {}});
        const auto query = TableQuery(m_connection, QStringLiteral("t")).select().count();
        // One answer is queued, so the query must run once: here when a failure is expected,
        // otherwise in the else branch below.
        const auto error = count < 0 ? failureOf(query.execute()) : std::nullopt;
        if (count < 0) {
            QVERIFY(error);
            QCOMPARE(error->code(), QStringLiteral("invalid_count"));
        } else {
            QCOMPARE(hl::test::waitFor(query.execute()), count);
        }
        // The total comes from the header alone, so HEAD is enough and no rows are transferred.
        QCOMPARE(m_server->requests().first().method, QByteArray("HEAD"));
        QCOMPARE(m_server->requests().first().header("Prefer"), QByteArray("count=exact"));
    }

    void rpcGivesWhateverTheFunctionReturns_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("expected");
        // A bare 3 is valid JSON though it is neither an object nor an array, so the call must not
        // insist on a container.
        QTest::newRow("scalar") << 200 << QByteArray("3") << QJsonValue(3);
        QTest::newRow("set") << 200 << QByteArray(R"([{"id":1}])")
                             << QJsonValue(QJsonArray{QJsonObject{{"id", 1}}});
        // A 204 has no body to parse; the result is a null value, not an invalid_json error.
        QTest::newRow("void") << 204 << QByteArray() << QJsonValue();
    }

    void rpcGivesWhateverTheFunctionReturns()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, expected);
        m_server->enqueueJson(status, body);
        const hl::backend::RpcCall call(m_connection, QStringLiteral("f"), QJsonObject{{"a", 1}});
        QCOMPARE(hl::test::waitFor(call.execute()), expected);
        QCOMPARE(m_server->requests().first().target, QByteArray("/rest/v1/rpc/f"));
        QCOMPARE(m_server->requests().first().body, QByteArray(R"({"a":1})"));
    }

    void awaitingTheBuilderRunsIt()
    {
        m_server->enqueueJson(200, R"([{"id":7}])");
        // The builder is awaited directly, without execute(). The connection is taken by value so
        // that the coroutine frame holds its own reference while it is suspended.
        auto fetch = [](std::shared_ptr<BackendConnection> connection) -> QCoro::Task<QJsonArray> {
            co_return co_await TableQuery(connection, QStringLiteral("t")).select().eq("id", 7);
        };
        const QJsonArray expected{QJsonObject{{"id", 7}}};
        QCOMPARE(hl::test::waitFor(fetch(m_connection)), expected);
    }

    // A hung server must give an error, never a hang.
    void silentServerRunsIntoTheTimeLimit()
    {
        m_server->setSilent(true);
        // Kept short because the test really waits this long.
        m_connection->setTimeout(std::chrono::milliseconds(300));
        const auto error = failureOf(TableQuery(m_connection, QStringLiteral("t")).select().execute());
        QVERIFY(error);
        // Status 0 means that no HTTP answer arrived; code and isNetworkFailure() tell the caller
        // why.
        QCOMPARE(error->status(), 0);
        QCOMPARE(error->code(), QStringLiteral("timeout"));
        QVERIFY(error->isNetworkFailure());
    }

    void unreachableServerIsANetworkFailure()
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of its
        // scope, leaving a port number that nothing listens on, so the connection is refused.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        const auto connection = std::make_shared<BackendConnection>(
            &m_network, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), QStringLiteral("k"));
        // The filter value travels in the request URL. An error message that quoted the URL would
        // put the user's own words into logs or on screen, which the last check rules out.
        const auto error = failureOf(
            TableQuery(connection, QStringLiteral("t")).select().eq("note", "private words").execute());
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("network_error"));
        QVERIFY(error->isNetworkFailure());
        QVERIFY2(!error->message().contains(QLatin1String("private")), qPrintable(error->message()));
    }

private:
    // Declared first so that it is destroyed last: the connection was given its bare address and
    // must not outlive it.
    QNetworkAccessManager m_network;
    std::unique_ptr<RecordingServer> m_server;
    std::shared_ptr<BackendConnection> m_connection;
};

HL_REGISTER_TEST(RequestPlumbingTest);
#include "tst_request_plumbing.moc"
