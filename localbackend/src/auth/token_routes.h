#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class SessionIssuer;

// POST /token with grant_type password, refresh_token or pkce. Refresh tokens are single use: each
// refresh spends the token it was given and hands out the next one of the same session.
class TokenRoutes
{
public:
    TokenRoutes(ConnectionPool &pool, const SessionIssuer &issuer);

    HttpResponse token(const HttpRequest &request) const;

private:
    QJsonObject passwordGrant(const QJsonObject &body) const;
    QJsonObject refreshGrant(const QJsonObject &body) const;
    QJsonObject pkceGrant(const QJsonObject &body) const;

    ConnectionPool &m_pool;
    const SessionIssuer &m_issuer;
};

} // namespace hl::localbackend
