/*
 * Plays the search site's HTML endpoint from hits stored per query: a posted form names the query
 * and offset, and the answer is the matching slice as a page. A configured status other than 200
 * overrides everything, even for a wrong path.
 */
#include "support/web_fakes/fake_duckduckgo_server.h"

#include "support/web_fakes/duckduckgo_page_html.h"

#include <QUrlQuery>

namespace hl::test {

FakeDuckDuckGoServer::FakeDuckDuckGoServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { answer(request, socket); })
{
}

void FakeDuckDuckGoServer::setHits(const QString &query, const QList<FakeSearchHit> &hits)
{
    m_hits.insert(query, hits);
}

void FakeDuckDuckGoServer::answer(const RecordedRequest &request, QTcpSocket *socket)
{
    if (m_status != 200) {
        FakeHttpServer::respond(socket, m_status, "text/html", "<html><body>Slow down</body></html>");
        return;
    }
    if (request.method != "POST" || request.path != u"/html/") {
        FakeHttpServer::respond(socket, 404, "text/plain", "not found");
        return;
    }
    // Form fields: '+' is a space, then percent-decoding.
    QByteArray body = request.body;
    // Must come before decoding: "c%2B%2B+tips" becomes "c++ tips", whereas replacing afterwards
    // would lose the real plus signs.
    body.replace('+', ' ');
    const QUrlQuery form(QString::fromUtf8(body));
    const QString query = form.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    // A first search without an offset field reads as 0.
    const int offset = form.queryItemValue(QStringLiteral("s")).toInt();
    // An unknown query gives an empty list, and so a page without results.
    const QList<FakeSearchHit> all = m_hits.value(query);
    const QList<FakeSearchHit> page = all.mid(offset, pageSize);
    // Strictly less, so a list ending exactly at the page's end offers no next page.
    const bool hasNext = offset + pageSize < all.size();
    FakeHttpServer::respond(socket, 200, "text/html; charset=UTF-8",
                            duckDuckGoResultsPage(query, page, offset, hasNext).toUtf8());
}

} // namespace hl::test
