#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QUrl>

#include <functional>

namespace hl::localbackend {

class ConnectionPool;
class EmailLinks;
class JwtCodec;
class SessionIssuer;

// Creating an account and what a signed-in user does with it: POST /signup, GET and PUT /user,
// POST /logout. Sign-up confirms the address at once and answers with a session, or, when the
// address must be confirmed first, mails a link and answers with the bare user.
class AccountRoutes
{
public:
    // siteUrl() gives the backend's own address, where a redirect not allowed falls back to.
    AccountRoutes(ConnectionPool &pool, const JwtCodec &codec, const SessionIssuer &issuer,
                  const EmailLinks &links, std::function<QUrl()> siteUrl, bool confirmEmail);

    HttpResponse signUp(const HttpRequest &request) const;
    HttpResponse currentUser(const HttpRequest &request) const;
    HttpResponse updateUser(const HttpRequest &request) const;
    HttpResponse logout(const HttpRequest &request) const;

private:
    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
    const SessionIssuer &m_issuer;
    const EmailLinks &m_links;
    std::function<QUrl()> m_siteUrl;
    bool m_confirmEmail;
};

} // namespace hl::localbackend
