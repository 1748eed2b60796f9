#pragma once

#include <QString>

namespace hl::backend::pkce {

// A fresh random code verifier: 56 random bytes, base64url without padding (75 characters).
QString generateVerifier();
// The S256 challenge sent to the server: base64url(sha256(verifier)) without padding.
QString challengeFor(const QString &verifier);

} // namespace hl::backend::pkce
