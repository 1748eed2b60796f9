// The gateway reads each request's head itself. What it hands on must not depend on how the bytes
// arrived (one read, or pieces that split a head anywhere), nor on the case the client wrote the
// header names in.
#include "http/http_request.h"
#include "http/request_framing.h"
#include "support/test_registry.h"

#include <QTest>

using hl::localbackend::HttpRequest;
using hl::localbackend::RequestFraming;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Two requests as one client sent them, back to back.
const QByteArray sentBytes = QByteArrayLiteral("\r\n"
                                               "GET /rest/v1/notes?select=*&id=eq.1 HTTP/1.1\r\n"
                                               "Host: 127.0.0.1\r\n"
                                               "ApiKey:  key-1 \r\n"
                                               "AUTHORIZATION: Bearer token-1\r\n"
                                               "X-Custom-Thing: a\r\n"
                                               "  folded\r\n"
                                               "prefer: return=minimal\r\n"
                                               "Prefer: count=exact\r\n"
                                               "Content-Length: 0\r\n"
                                               "\r\n"
                                               "PROPFIND /x%20y HTTP/1.1\n"
                                               "host: h\n"
                                               "\n");

// A head copied out of the framing, so that it outlives both the piece it was read from and the
// reads that follow.
struct ReadHead
{
    QByteArray method;
    QByteArray target;
    Headers headers;
};

// The heads read from `bytes` given to the framing `pieceSize` bytes at a time.
QList<ReadHead> headsReadInPieces(const QByteArray &bytes, qsizetype pieceSize)
{
    // One framing serves all the pieces, since it has to remember a head left unfinished at the
    // end of a piece.
    RequestFraming framing;
    QList<ReadHead> heads;
    // `pieceSize` must be above zero or the loop never ends. The last piece may be shorter, as
    // mid() stops at the end of the bytes.
    for (qsizetype start = 0; start < bytes.size(); start += pieceSize) {
        // Each piece lives only for its read, as a socket's bytes do.
        const QByteArray piece = bytes.mid(start, pieceSize);
        qsizetype offset = 0;
        // One piece can hold the end of one head and the whole of the next, so it is read until
        // the offset, which read() moves forward, reaches its end.
        while (offset < piece.size()) {
            const RequestFraming::Event event = framing.read(piece, &offset);
            if (event == RequestFraming::Event::Head) {
                const RequestFraming::Head &head = framing.head();
                heads.append({head.method, head.target.toByteArray(), head.headers});
            } else if (event != RequestFraming::Event::End && event != RequestFraming::Event::NeedMore) {
                // The sample has no bodies or broken heads, so any other event is a failure; the
                // empty list then fails the caller's check of the count.
                qWarning() << "unexpected event" << int(event);
                return {};
            }
        }
    }
    return heads;
}

} // namespace

class RequestFramingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsHeadsHoweverTheyArrive_data();
    void readsHeadsHoweverTheyArrive();
    void findsHeadersByNameInAnyCase();
};

void RequestFramingTest::readsHeadsHoweverTheyArrive_data()
{
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addRow("in one read") << sentBytes.size();
    QTest::addRow("byte by byte") << qsizetype(1);
    // The 242 bytes split at telling places: 64 ends the first piece between the CR and LF of the
    // Host line, and 200 cuts the name Content-Length before its last letter.
    for (const qsizetype size : {7, 64, 200})
        QTest::addRow("in pieces of %lld", qlonglong(size)) << size;
}

void RequestFramingTest::readsHeadsHoweverTheyArrive()
{
    QFETCH(qsizetype, pieceSize);
    const QList<ReadHead> heads = headsReadInPieces(sentBytes, pieceSize);
    // The blank line ahead of the first request must not count as a head, and the second request,
    // whose lines end in a bare LF, must.
    QCOMPARE(heads.size(), 2);
    QCOMPARE(heads[0].method, QByteArray("GET"));
    QCOMPARE(heads[0].target, QByteArray("/rest/v1/notes?select=*&id=eq.1"));
    // Names come out in lower case and values without the spaces around them. The folded line
    // joins its value with a single space, and the two Prefer lines stay separate entries in the
    // order sent.
    const Headers first{
        {"host", "127.0.0.1"},          {"apikey", "key-1"},          {"authorization", "Bearer token-1"},
        {"x-custom-thing", "a folded"}, {"prefer", "return=minimal"}, {"prefer", "count=exact"},
        {"content-length", "0"}};
    QCOMPARE(heads[0].headers, first);
    QCOMPARE(heads[1].method, QByteArray("PROPFIND"));
    // The framing leaves the target percent-encoded; decoding is left to HttpRequest::setTarget(),
    // tested below.
    QCOMPARE(heads[1].target, QByteArray("/x%20y"));
    QCOMPARE(heads[1].headers, Headers({{"host", "h"}}));
}

void RequestFramingTest::findsHeadersByNameInAnyCase()
{
    const QList<ReadHead> heads = headsReadInPieces(sentBytes, sentBytes.size());
    QCOMPARE(heads.size(), 2);
    HttpRequest request;
    request.setTarget(heads[0].target);
    request.headers = heads[0].headers;
    QCOMPARE(request.path, QStringLiteral("/rest/v1/notes"));
    QCOMPARE(request.rawQuery, QByteArray("select=*&id=eq.1"));
    // The stored name is in lower case already, so it is the name asked for whose case must not
    // matter.
    for (const char *name : {"apikey", "ApiKey", "APIKEY"})
        QCOMPARE(request.header(name), QByteArray("key-1"));
    QCOMPARE(request.header("X-Custom-Thing"), QByteArray("a folded"));
    // A repeated header gives all its values, in the order they were sent.
    QCOMPARE(request.headerValues("PREFER"), QList<QByteArray>({"return=minimal", "count=exact"}));
    // One letter longer than a header that is there: names must match whole, and a missing one
    // gives an empty value.
    QCOMPARE(request.header("apikeys"), QByteArray());
    QCOMPARE(request.header("range"), QByteArray());

    HttpRequest other;
    other.setTarget(heads[1].target);
    // The path is decoded, so %20 has become a space.
    QCOMPARE(other.path, QStringLiteral("/x y"));
}

HL_REGISTER_TEST(RequestFramingTest);
#include "tst_request_framing.moc"
