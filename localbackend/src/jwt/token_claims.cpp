/*
 * Reads a verified token's expiry out of its claims once, then compares it with the caller's clock
 * at each use.
 */
#include "jwt/token_claims.h"

#include <QJsonValue>

namespace hl::localbackend {

TokenClaims TokenClaims::read(const QJsonObject &claims)
{
    TokenClaims read{claims, claims.value(QStringLiteral("role")).toString()};
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    if (exp.isUndefined() || exp.isNull())
        return read;
    if (exp.isDouble()) {
        read.expiry = Expiry::At;
        // The fraction is dropped: 1700000000.9 is kept as 1700000000.
        read.expiresAt = static_cast<qint64>(exp.toDouble());
    } else {
        read.expiry = Expiry::Unreadable;
    }
    return read;
}

VerifiedToken TokenClaims::judgedAt(qint64 nowSecs) const
{
    switch (expiry) {
    case Expiry::Never:
        break;
    case Expiry::At:
        // The expiry second itself is already too late: with expiresAt 100, a clock of 99 passes
        // and 100 is refused.
        if (expiresAt <= nowSecs)
            return {VerifiedToken::Failure::Expired, claims, role, json};
        break;
    case Expiry::Unreadable:
        return {VerifiedToken::Failure::Malformed, {}, {}, {}};
    }
    return {VerifiedToken::Failure::None, claims, role, json};
}

} // namespace hl::localbackend
