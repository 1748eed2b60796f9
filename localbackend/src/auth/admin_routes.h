#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;

// The part of the admin API that the project's own functions use, for callers with the service
// key only: DELETE /admin/users/<id> deletes an account, and with it (by cascade) its profile and
// every row it owns. Stored objects are not the auth service's: callers remove them first, through
// the storage API.
class AdminRoutes
{
public:
    AdminRoutes(ConnectionPool &pool, const JwtCodec &codec);

    HttpResponse deleteUser(const HttpRequest &request) const;

private:
    void requireServiceRole(const HttpRequest &request) const;

    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
};

} // namespace hl::localbackend
