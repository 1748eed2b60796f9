/*
 * Answers page requests from one HTML text held in memory. The constructor sets the handler,
 * start() stores the text and opens the port, and url() gives the address to load, so start() has
 * to come first.
 */
#include "features/canvas/views/drawing_page_server.h"

#include "base/error/app_exception.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace hl {

DrawingPageServer::DrawingPageServer(QObject *parent) : QObject(parent)
{
    // No routes are registered, so every request ends in this handler. It reads m_html when a
    // request comes in, which is why it can be set before start() has filled it.
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        const QString path = request.url().path();
        const bool page = path == QLatin1String("/") || path == QLatin1String("/index.html");
        responder.write(page ? m_html : QByteArrayLiteral("404 Not Found"),
                        {{"Content-Type", "text/html; charset=utf-8"},
                         {"Access-Control-Allow-Origin", "*"},
                         {"Access-Control-Allow-Methods", "GET, POST, PUT, DELETE"},
                         {"Access-Control-Allow-Headers", "Content-Type"}},
                        page ? QHttpServerResponder::StatusCode::Ok
                             : QHttpServerResponder::StatusCode::NotFound);
    });
}

quint16 DrawingPageServer::start(QByteArray html)
{
    m_html = std::move(html);
    // Port 0 lets the system choose a free port; a returned 0 means that listening failed.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw AppException(QStringLiteral("SocketException: the loopback port could not be bound"));
    return m_port;
}

QUrl DrawingPageServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    // m_port is 0 until start() has succeeded.
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    return url;
}

} // namespace hl

#include "moc_drawing_page_server.cpp"
