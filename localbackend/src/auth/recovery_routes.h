#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QUrl>

#include <functional>

namespace hl::localbackend {

class ConnectionPool;
class RecoveryOutbox;
class SessionIssuer;

// The password-reset road: POST /recover mails a one-time link to /verify, and GET /verify takes
// the link and sends the browser on to the app's redirect — with a code to exchange for a session
// (PKCE), or with the session itself in the fragment (implicit).
class RecoveryRoutes
{
public:
    // siteUrl() gives the backend's own address; links point there.
    RecoveryRoutes(ConnectionPool &pool, const SessionIssuer &issuer, const RecoveryOutbox &outbox,
                   std::function<QUrl()> siteUrl);

    HttpResponse recover(const HttpRequest &request) const;
    HttpResponse verify(const HttpRequest &request) const;

private:
    QUrl verifyLink(const QString &token, const QUrl &redirect) const;

    ConnectionPool &m_pool;
    const SessionIssuer &m_issuer;
    const RecoveryOutbox &m_outbox;
    std::function<QUrl()> m_siteUrl;
};

} // namespace hl::localbackend
