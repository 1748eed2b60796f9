#pragma once

#include "jwt/public_key.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace hl::localbackend {

// The signing keys a project publishes (a JSON Web Key Set). Keys this check cannot use (symmetric
// ones, other curves, keys for encryption) are left out; a set may well be empty.
class KeySet
{
public:
    // Throws AppException when the document is no key set.
    static KeySet fromJson(const QByteArray &json);

    // The keys that may have signed a token of `algorithm` naming `keyId` (with no key id, every key
    // of that algorithm).
    QList<PublicKey> candidates(const QString &algorithm, const QString &keyId) const;
    bool holds(const QString &keyId) const;

private:
    QList<PublicKey> m_keys;
};

} // namespace hl::localbackend
