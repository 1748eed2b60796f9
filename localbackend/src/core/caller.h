#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace hl::localbackend {

// Who a request runs as: the database role taken from the verified token's `role` claim, and the
// whole claim set, which the schema's policies read through `request.jwt.claims`.
struct Caller
{
    QString role;
    QJsonObject claims;
    // The claims as JSON when already known (made once per token: the codec keeps it with the tokens
    // it accepted); claimsJson() makes it otherwise.
    QByteArray knownClaimsJson;

    // The `sub` claim: the user id, empty for the anon and service keys.
    QString userId() const;
    QByteArray claimsJson() const;
    bool isAnonymous() const;

    static Caller anonymous();
    static Caller fromClaims(const QJsonObject &claims);
};

} // namespace hl::localbackend
