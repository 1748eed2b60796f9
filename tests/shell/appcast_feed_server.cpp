/*
 * Serves an update feed on loopback for tests, answering each request by the current mode: the
 * stored appcast, a 503 error, or no answer while the request is held open; requests are counted
 * in every mode.
 */
#include "appcast_feed_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

AppcastFeedServer::AppcastFeedServer()
{
    m_server.route(QStringLiteral("/orvendal-release/updates/appcast.xml"),
                   [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                       ++m_requests;
                       switch (m_mode) {
                       case Mode::Serve:
                           responder.write(m_appcast, "application/rss+xml");
                           break;
                       case Mode::Fail:
                           responder.write("upstream down", "text/plain",
                                           QHttpServerResponder::StatusCode::ServiceUnavailable);
                           break;
                       case Mode::Hang:
                           // Keeping the responder leaves the request open and unanswered; merely
                           // returning would destroy it.
                           m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                           break;
                       }
                   });
    // Port 0 lets the system pick a free one, which host() then puts into its address.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

AppcastFeedServer::~AppcastFeedServer() = default;

void AppcastFeedServer::serve(QByteArray appcast)
{
    m_mode = Mode::Serve;
    m_appcast = std::move(appcast);
}

QUrl AppcastFeedServer::host() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}
