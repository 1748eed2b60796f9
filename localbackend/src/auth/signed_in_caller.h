#pragma once

#include "http/http_request.h"

#include <QString>

namespace hl::localbackend {

class JwtCodec;
class Transaction;

// The user behind `Authorization: Bearer <access token>` on /user and /logout. Refuses as the
// hosted service does: no token 401 no_authorization, a bad or expired one 403 bad_jwt, a deleted
// user 404 user_not_found, a session that was signed out 403 session_not_found.
struct SignedInCaller
{
    QString userId;
    QString sessionId;

    static SignedInCaller authenticate(const HttpRequest &request, const JwtCodec &codec,
                                       Transaction &transaction);
};

} // namespace hl::localbackend
