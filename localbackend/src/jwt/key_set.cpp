/*
 * Parses a key set document into PublicKey values and filters them by algorithm and key id.
 */
#include "jwt/key_set.h"

#include "base/error/app_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace hl::localbackend {

KeySet KeySet::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // A document that failed to parse yields an empty object here, so broken JSON ends in the
    // exception below as well.
    const QJsonValue keys = document.object().value(u"keys");
    if (!document.isObject() || !keys.isArray())
        throw AppException(QStringLiteral("The signing keys are no JSON Web Key Set"));
    KeySet set;
    // An entry that is no object reads as an empty one, has no `kty`, and is skipped like other
    // unusable keys.
    for (const QJsonValue &jwk : keys.toArray()) {
        if (std::optional<PublicKey> key = PublicKey::fromJwk(jwk.toObject()))
            set.m_keys.append(*key);
    }
    return set;
}

QList<PublicKey> KeySet::candidates(const QString &algorithm, const QString &keyId) const
{
    QList<PublicKey> found;
    for (const PublicKey &key : m_keys) {
        // Several keys can pass, as nothing here keeps ids unique, so the caller has to try each
        // one.
        if (key.algorithm() == algorithm && (keyId.isEmpty() || key.keyId() == keyId))
            found.append(key);
    }
    return found;
}

bool KeySet::holds(const QString &keyId) const
{
    return std::any_of(m_keys.cbegin(), m_keys.cend(),
                       [&keyId](const PublicKey &key) { return key.keyId() == keyId; });
}

} // namespace hl::localbackend
