#pragma once

#include <QString>

namespace hl::backend::pkce {

// A fresh random code verifier: `randomBytes` random bytes, base64url without padding (75 characters
// for the default 56; 96 bytes make 128).
QString generateVerifier(int randomBytes = 56);
// The S256 challenge sent to the server: base64url(sha256(verifier)) without padding.
QString challengeFor(const QString &verifier);

} // namespace hl::backend::pkce
