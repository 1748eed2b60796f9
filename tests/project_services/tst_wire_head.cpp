// An answer's head as it goes on the wire, byte for byte: clients read exactly these bytes.
#include "http/http_response.h"
#include "http/wire_head.h"
#include "support/test_registry.h"

#include <QTest>

using hl::localbackend::HttpResponse;
using hl::localbackend::wireHead;

namespace {

// Expected in each row, after the status line and any Content-Type and before the response's own
// headers.
const QByteArray cors = QByteArrayLiteral("Access-Control-Allow-Origin: *\r\n"
                                          "Access-Control-Expose-Headers: Content-Range, Content-Location, "
                                          "Location, Preference-Applied, X-Supabase-Api-Version, "
                                          "x-sb-error-code\r\n");

} // namespace

// Each row pairs a response, its body length and the closing flag with the complete head, up to
// the blank line that ends it.
class WireHeadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheHead_data();
    void writesTheHead();
};

void WireHeadTest::writesTheHead_data()
{
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<qint64>("contentLength");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QByteArray>("expected");

    // The two added headers must come out in the order they were added. The length 5 is that of
    // the body "[1,2]".
    HttpResponse rows = HttpResponse::jsonText(206, "[1,2]");
    rows.withHeader("Content-Range", "0-1/2").withHeader("Preference-Applied", "count=exact");
    QTest::addRow("JSON with headers")
        << rows << qint64(5) << false
        << "HTTP/1.1 206 Partial Content\r\nContent-Type: application/json; charset=utf-8\r\n" + cors +
               "Content-Range: 0-1/2\r\nPreference-Applied: count=exact\r\nContent-Length: 5\r\n\r\n";
    // A response without a content type gets no Content-Type line, and closing adds "Connection:
    // close" as the last header.
    QTest::addRow("empty, closing") << HttpResponse::empty(204) << qint64(0) << true
                                    << "HTTP/1.1 204 No Content\r\n" + cors +
                                           "Content-Length: 0\r\nConnection: close\r\n\r\n";
    HttpResponse stream = HttpResponse::empty(200);
    stream.contentType = "text/event-stream; charset=utf-8";
    stream.withHeader("Cache-Control", "no-cache");
    // A length of -1 means that the size is not known beforehand: Transfer-Encoding then takes the
    // place of Content-Length.
    QTest::addRow("chunked") << stream << qint64(-1) << false
                             << "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n" +
                                    cors + "Cache-Control: no-cache\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A status without a known phrase is written as "Unknown". The length is larger than 32 bits
    // can hold, so cutting it down on the way would show.
    QTest::addRow("unknown status, long body")
        << HttpResponse::empty(299) << qint64(1234567890123) << false
        << "HTTP/1.1 299 Unknown\r\n" + cors + "Content-Length: 1234567890123\r\n\r\n";
}

void WireHeadTest::writesTheHead()
{
    QFETCH(HttpResponse, response);
    QFETCH(qint64, contentLength);
    QFETCH(bool, closing);
    QFETCH(QByteArray, expected);
    QCOMPARE(wireHead(response, contentLength, closing), expected);
}

HL_REGISTER_TEST(WireHeadTest);
#include "tst_wire_head.moc"
