#pragma once

#include "jwt/verified_token.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace hl::localbackend {

// The claims of a token whose signature checked out, with what every use of it asks read once:
// its role and when it expires. Its worth is judged against the clock at each use.
struct TokenClaims
{
    // What the `exp` claim says.
    enum class Expiry {
        Never,      // there is none
        At,         // expiresAt, in seconds since the epoch
        Unreadable, // it is no number: the token is malformed
    };

    QJsonObject claims;
    QString role; // the `role` claim; empty when there is none or it is no text
    Expiry expiry = Expiry::Never;
    qint64 expiresAt = 0;
    // The claims as compact JSON, when made already.
    QByteArray json;

    static TokenClaims read(const QJsonObject &claims);
    VerifiedToken judgedAt(qint64 nowSecs) const;
};

} // namespace hl::localbackend
