#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace hl::localbackend {

// What checking a token found: why it was refused, or its claims. The claims of an expired token
// are kept, so a refusal can still say whose it was.
struct VerifiedToken
{
    enum class Failure { None, Malformed, BadSignature, Expired };

    Failure failure = Failure::None;
    QJsonObject claims;
    QString role; // the claims' `role`; empty when there is none or it is no text
    // The claims as compact JSON, when made already (for a token the codec has accepted before).
    QByteArray claimsJson;
    bool ok() const { return failure == Failure::None; }
};

} // namespace hl::localbackend
