#pragma once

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
    bool ok() const { return failure == Failure::None; }
};

} // namespace hl::localbackend
