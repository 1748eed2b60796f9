/*
 * Answers each request from a table looked up when the request arrives, so pages may be added or
 * replaced while the server runs.
 */
#include "support/web_fakes/fake_web_site.h"

namespace hl::test {

// The handler is handed over before m_pages is constructed, so it may touch the table only once a
// request comes in.
FakeWebSite::FakeWebSite()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) {
        const auto page = m_pages.constFind(request.path);
        if (page == m_pages.constEnd()) {
            FakeHttpServer::respond(socket, 404, "text/html", "<html><body><h1>Not Found</h1></body></html>");
            return;
        }
        if (!page->silent)
            FakeHttpServer::respond(socket, 200, page->contentType, page->body);
    })
{
}

void FakeWebSite::setPage(const QString &path, const QByteArray &html, const QByteArray &contentType)
{
    // Replaces whatever the path had, a silent entry too.
    m_pages.insert(path, Page{contentType, html, false});
}

void FakeWebSite::setSilent(const QString &path)
{
    m_pages.insert(path, Page{{}, {}, true});
}

} // namespace hl::test
