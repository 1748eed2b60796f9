#pragma once

#include <QString>

namespace hl::localbackend {

// The challenge a client sends with a PKCE request, checked as the hosted service checks it:
// 43 to 128 characters of [A-Za-z0-9._~-], method "s256" or "plain" (any case), both or neither.
struct PkceChallenge
{
    QString challenge;
    QString method; // lower case

    bool isPresent() const { return !challenge.isEmpty(); }
    // Throws AuthRefusal (validation_failed) when only one is given or either is malformed.
    static PkceChallenge fromRequest(const QString &challenge, const QString &method);
    // Whether `verifier` is the one this challenge was made from.
    bool matches(const QString &verifier) const;
};

} // namespace hl::localbackend
