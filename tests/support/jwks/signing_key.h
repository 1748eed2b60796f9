#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace hl::test {

// A key pair made for one test, as a project signs its users' tokens with it: ES256 (P-256) or
// RS256 (RSA 2048). jwk() is the public half as the project publishes it.
class SigningKey
{
public:
    static SigningKey ec(const QString &keyId);
    static SigningKey rsa(const QString &keyId);

    QJsonObject jwk() const;
    const QString &keyId() const { return m_keyId; }
    const QString &algorithm() const { return m_algorithm; }

    // A compact token with this key's algorithm and key id in its header.
    QByteArray sign(const QJsonObject &claims) const;
    // The same with a header of the caller's choosing (another key id, say).
    QByteArray sign(const QJsonObject &header, const QJsonObject &claims) const;

private:
    SigningKey(std::shared_ptr<EVP_PKEY> key, QString keyId, QString algorithm);

    std::shared_ptr<EVP_PKEY> m_key;
    QString m_keyId;
    QString m_algorithm;
};

// Claims of a signed-in user's access token, valid for `lifetimeSecs` from now (negative: expired).
QJsonObject userClaims(const QString &userId, qint64 lifetimeSecs = 3600);
// A token signed with HS256 and `secret`, with these header and claims.
QByteArray signHs256(const QByteArray &secret, const QJsonObject &claims,
                     const QJsonObject &extraHeader = {});

} // namespace hl::test
