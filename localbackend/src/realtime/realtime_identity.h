#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::localbackend {

class JwtCodec;

// Who a realtime channel listens as: taken from the access token of its join (or of a later
// access_token push), checked like a request's bearer token.
struct RealtimeIdentity
{
    QByteArray token;
    QString role;
    QJsonObject claims;
    std::optional<qint64> expiresAt; // seconds since the epoch

    // Nothing and a reason ("InvalidJWTToken: ...") when the token is not one of ours, has expired
    // or names a role the API does not have.
    static std::optional<RealtimeIdentity> verify(const JwtCodec &codec, const QByteArray &token,
                                                  QString *reason);
};

} // namespace hl::localbackend
