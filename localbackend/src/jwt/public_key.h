#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

namespace hl::localbackend {

// One public key of the set a project publishes for its tokens, and the check of signatures made
// with its private half: ES256 (an EC key on P-256) or RS256 (an RSA key of 2048 bits or more).
// Copies share the key.
class PublicKey
{
public:
    // From one JSON Web Key; none when it is of another kind, meant for something else than
    // signatures, or not a valid key.
    static std::optional<PublicKey> fromJwk(const QJsonObject &jwk);

    const QString &keyId() const { return m_keyId; }
    // "ES256" or "RS256": the one algorithm whose signatures this key checks.
    const QString &algorithm() const { return m_algorithm; }
    // Whether `signature` (as a JWS carries it) was made over `signingInput` with this key.
    bool verifies(const QByteArray &signingInput, const QByteArray &signature) const;

private:
    PublicKey(std::shared_ptr<EVP_PKEY> key, QString keyId, QString algorithm);

    std::shared_ptr<EVP_PKEY> m_key;
    QString m_keyId;
    QString m_algorithm;
};

} // namespace hl::localbackend
