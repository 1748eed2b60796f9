#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;
class SessionIssuer;

// Creating an account and what a signed-in user does with it: POST /signup, GET and PUT /user,
// POST /logout. Sign-up confirms the address at once and answers with a session.
class AccountRoutes
{
public:
    AccountRoutes(ConnectionPool &pool, const JwtCodec &codec, const SessionIssuer &issuer);

    HttpResponse signUp(const HttpRequest &request) const;
    HttpResponse currentUser(const HttpRequest &request) const;
    HttpResponse updateUser(const HttpRequest &request) const;
    HttpResponse logout(const HttpRequest &request) const;

private:
    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
    const SessionIssuer &m_issuer;
};

} // namespace hl::localbackend
