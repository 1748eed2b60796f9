// The gateway's request limits, on raw connections: a body larger than its route takes is refused
// as soon as its size shows, declared or chunked; requests it cannot follow end their connection;
// requests within their limits, one after another on a connection, are served as before; and the
// backend answers after every refusal.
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

// Sends requests as hand-written bytes over RawConnection, because an ordinary HTTP client would
// not cut, mix or oversize them this way. head() writes the request line and headers up to the
// blank line, and the tests add the framing and body they want to try. The signed-in requests
// share the token that limitsUserToken() makes once. After a refusal restStillAnswers() asks
// through LocalBackend instead of the connection under test. The storage upload goes that ordinary
// way as well, since only its size matters.
constexpr qint64 restBodyLimit = 64 * 1024 * 1024;
// The step in which large bodies are sent, and also the amount by which the refused body passes
// the limit.
constexpr qint64 piece = 1024 * 1024;

QString limitsUserToken()
{
    // A static local, so the user is created on the first call only and later calls return the
    // same token.
    static const QString token = LocalBackend::instance().mintToken(
        LocalBackend::instance().createUser(QStringLiteral("limits@example.com")));
    return token;
}

QByteArray head(const QByteArray &requestLine, const QByteArray &framing)
{
    // The framing lines must bring their own line ends; the last "\r\n" is the blank line that
    // closes the head.
    return requestLine + "\r\nHost: 127.0.0.1\r\napikey: " + LocalBackend::instance().anonKey().toUtf8() +
           "\r\nAuthorization: Bearer " + limitsUserToken().toUtf8() +
           "\r\nContent-Type: application/json\r\n" + framing + "\r\n";
}

QByteArray chunk(const QByteArray &data)
{
    // The size is written in hexadecimal: ten bytes start with "a". Empty data would give
    // "0\r\n\r\n", which ends a chunked body.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

void restStillAnswers()
{
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/notes?select=id&limit=1"), {}, limitsUserToken());
    // A failed QCOMPARE leaves only this helper, not the test that called it, so the callers use
    // it as their last step.
    QCOMPARE(reply.status, 200);
}

QByteArray signInBody()
{
    // Wrong credentials on purpose: the invalid_credentials answer can only come once the body has
    // been read and understood.
    return R"({"email":"nobody@example.com","password":"wrong password"})";
}

} // namespace

// The raw tests open a connection of their own, so one that the gateway closes does not disturb
// the next case.
class RequestLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusesABodyPastItsRouteLimit_data();
    void refusesABodyPastItsRouteLimit();
    void refusesRequestsItCannotFollow_data();
    void refusesRequestsItCannotFollow();
    void servesRequestsOneAfterAnotherOnAConnection();
    void takesAStorageUploadPastTheCommonLimit();
};

void RequestLimitsTest::initTestCase()
{
    LocalBackend::instance();
    // Creates the shared user before the tests and their data functions call head().
    limitsUserToken();
}

void RequestLimitsTest::refusesABodyPastItsRouteLimit_data()
{
    QTest::addColumn<bool>("chunked");

    QTest::newRow("declared length") << false;
    QTest::newRow("chunked") << true;
}

void RequestLimitsTest::refusesABodyPastItsRouteLimit()
{
    QFETCH(bool, chunked);
    RawConnection connection;
    QVERIFY(connection.connected());
    // One piece past the limit: 65 MiB, or 68157440 bytes.
    const qint64 length = restBodyLimit + piece;
    const QByteArray framing = chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                       : "Content-Length: " + QByteArray::number(length) + "\r\n";
    connection.send(head("POST /rest/v1/notes HTTP/1.1", framing));
    // The body goes on while no answer has come, as a client that does not wait for one would send it.
    const QByteArray data(piece, ' ');
    std::optional<Answer> answer;
    // takeAnswer() does not wait, so sending stops as soon as a whole answer is in, after at most
    // 65 pieces.
    for (qint64 sent = 0; sent < length && !(answer = connection.takeAnswer()); sent += piece)
        connection.send(chunked ? chunk(data) : data);
    if (!answer) {
        // The whole body went out unanswered. A chunked one still needs its closing chunk; a
        // declared one is already complete.
        if (chunked)
            connection.send("0\r\n\r\n");
        answer = connection.nextAnswer();
    }
    QVERIFY(answer);
    QCOMPARE(answer->status, 413);
    // The number in the message is restBodyLimit: 64 * 1024 * 1024 = 67108864.
    QCOMPARE(answer->json(),
             QJsonObject({{QStringLiteral("message"),
                           QStringLiteral(
                               "The request body is larger than the 67108864 bytes this address takes")}}));
    restStillAnswers();
}

void RequestLimitsTest::refusesRequestsItCannotFollow_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The two headers disagree about where the body ends. The closing chunk is never sent, so the
    // refusal must come without it.
    QTest::newRow("a declared length and chunks together")
        << head("POST /rest/v1/notes HTTP/1.1", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") +
               "5\r\nhello\r\n"
        << 400 << QStringLiteral("The request is not well-formed HTTP/1.1");
    // The filler alone is 70 * 1024 = 71680 bytes, already past 65536.
    QTest::newRow("a head longer than its limit")
        << head("GET /rest/v1/notes HTTP/1.1", "X-Filler: " + QByteArray(70 * 1024, 'a') + "\r\n") << 431
        << QStringLiteral("The request's head is longer than 65536 bytes");
}

void RequestLimitsTest::refusesRequestsItCannotFollow()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, message);
    RawConnection connection;
    QVERIFY(connection.connected());
    connection.send(request);
    const std::optional<Answer> answer = connection.nextAnswer();
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->json(), QJsonObject({{QStringLiteral("message"), message}}));
    // When the end of a request is unclear, so is the start of the next one; the connection cannot
    // be used further.
    QVERIFY(connection.closedByServer());
    restStillAnswers();
}

void RequestLimitsTest::servesRequestsOneAfterAnotherOnAConnection()
{
    RawConnection connection;
    QVERIFY(connection.connected());
    const QByteArray signIn = "POST /auth/v1/token?grant_type=password HTTP/1.1";
    const QByteArray body = signInBody();
    const QByteArray first =
        head(signIn, "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body;
    // The same body in two chunks, the first of ten bytes, then the closing chunk.
    const QByteArray second = head(signIn, "Transfer-Encoding: chunked\r\n") + chunk(body.left(10)) +
                              chunk(body.mid(10)) + "0\r\n\r\n";
    // The first request cut inside its head and its body, the second sent right behind it.
    connection.send(first.left(20));
    // Goes on at byte 20 and stops five bytes before the end (20 + size - 25 = size - 5), so the
    // next send starts with exactly the missing five.
    connection.send(first.mid(20, first.size() - 25));
    connection.send(first.right(5) + second);
    for (int i = 0; i < 2; ++i) {
        const std::optional<Answer> answer = connection.nextAnswer();
        QVERIFY2(answer, qPrintable(QStringLiteral("answer %1").arg(i + 1)));
        // Two such answers show that the gateway found the border between the requests and joined
        // the chunks correctly.
        QCOMPARE(answer->status, 400);
        QCOMPARE(answer->json().value(u"code").toString(), QStringLiteral("invalid_credentials"));
    }
}

void RequestLimitsTest::takesAStorageUploadPastTheCommonLimit()
{
    LocalBackend &backend = LocalBackend::instance();
    const QString user = backend.createUser(QStringLiteral("uploader@example.com"));
    // 64 + 16 = 80 MiB, a size that the notes route would refuse.
    const QByteArray object(restBodyLimit + 16 * piece, 'p');
    const hl::test::HttpReply reply =
        backend.request("POST", u"/storage/v1/object/pdf-documents/" + user + u"/large.pdf", object,
                        backend.mintToken(user), {{"Content-Type", "application/pdf"}});
    QCOMPARE(reply.status, 200);
    // The stored name starts with the user's id and leaves out the bucket. The ->> operator yields
    // text, so the size is compared as a string.
    QCOMPARE(backend.sqlValue(QStringLiteral("select metadata->>'size' from storage.objects where name = $1"),
                              QVariantList{QString(user + u"/large.pdf")}),
             QString::number(object.size()));
}

HL_REGISTER_TEST(RequestLimitsTest);

#include "tst_request_limits.moc"
