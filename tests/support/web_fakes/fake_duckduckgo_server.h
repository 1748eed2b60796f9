#pragma once

#include "support/llm_fakes/fake_http_server.h"
#include "support/web_fakes/fake_search_hit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

namespace hl::test {

// DuckDuckGo's HTML endpoint on loopback: POST /html/ with the form fields q (and s for later pages)
// answers ten hits per page, paged by the "Next" form, as the real site does. Unknown queries find
// nothing.
class FakeDuckDuckGoServer
{
public:
    FakeDuckDuckGoServer();

    void setHits(const QString &query, const QList<FakeSearchHit> &hits);
    // Every answer gets this status instead (the real site answers 202 when it throttles).
    void setStatus(int status) { m_status = status; }

    // The endpoint to point the client at.
    QUrl url() const { return m_server.url(QStringLiteral("/html/")); }
    QList<RecordedRequest> requests() const { return m_server.requests(); }

    static constexpr int pageSize = 10;

private:
    void answer(const RecordedRequest &request, QTcpSocket *socket);

    FakeHttpServer m_server;
    QHash<QString, QList<FakeSearchHit>> m_hits;
    int m_status = 200;
};

} // namespace hl::test
