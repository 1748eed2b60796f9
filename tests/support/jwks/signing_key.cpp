/*
 * Makes key pairs with OpenSSL and signs JWTs with them. ec() and rsa() create the key, jwk()
 * exports its public numbers, and sign() joins the encoded header and claims, signs that text and
 * appends the signature. The algorithm name stored beside the key decides the JWK layout and the
 * signature form, so the two have to fit each other. signHs256() builds a token of the same shape
 * from a shared secret, without a key pair.
 */
#include "support/jwks/signing_key.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace hl::test {

namespace {

// Size of one P-256 coordinate, and of r and s: 256 bits are 32 bytes.
constexpr int p256FieldBytes = 32;

// JWTs use the URL-safe alphabet without = padding.
QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray compact(const QJsonObject &object)
{
    return base64Url(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::shared_ptr<EVP_PKEY> owned(EVP_PKEY *key)
{
    if (!key)
        throw std::runtime_error("OpenSSL could not make a key");
    // Copies of a SigningKey share this one key, which is freed with the last of them.
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// A number of the key, big-endian, padded on the left to `width` bytes (none: as long as it is).
QByteArray bignumParam(EVP_PKEY *key, const char *name, int width = 0)
{
    // Starts null so that OpenSSL allocates the number, which is then freed here.
    BIGNUM *value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1)
        throw std::runtime_error("OpenSSL could not read a key parameter");
    QByteArray bytes(width > 0 ? width : BN_num_bytes(value), Qt::Uninitialized);
    // Pads with leading zeros, as a coordinate must keep its full width: one that fits in 31 bytes
    // still comes out as 32.
    BN_bn2binpad(value, reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size()));
    BN_free(value);
    return bytes;
}

QByteArray digestSign(EVP_PKEY *key, const QByteArray &input)
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    // The first EVP_DigestSign call, without a buffer, reports the largest size; the second writes
    // the signature and its real length. A DER ECDSA signature varies in length, so the buffer is
    // cut to that.
    if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                       size_t(input.size())) == 1) {
        signature.resize(qsizetype(length));
        if (EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(input.constData()),
                           size_t(input.size())) != 1)
            signature.clear();
        signature.resize(qsizetype(length));
    }
    EVP_MD_CTX_free(context);
    if (signature.isEmpty())
        throw std::runtime_error("OpenSSL could not sign");
    return signature;
}

// A JWS carries an ECDSA signature as r and s side by side, not in DER.
QByteArray rawEcdsa(const QByteArray &der)
{
    const auto *in = reinterpret_cast<const unsigned char *>(der.constData());
    // d2i_ECDSA_SIG moves the pointer it is given forward, hence the separate variable.
    ECDSA_SIG *signature = d2i_ECDSA_SIG(nullptr, &in, long(der.size()));
    if (!signature)
        throw std::runtime_error("OpenSSL made no ECDSA signature");
    QByteArray raw(2 * p256FieldBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    // r and s still belong to the ECDSA_SIG, so they are copied out before it is freed and are not
    // freed themselves.
    BN_bn2binpad(ECDSA_SIG_get0_r(signature), out, p256FieldBytes);
    BN_bn2binpad(ECDSA_SIG_get0_s(signature), out + p256FieldBytes, p256FieldBytes);
    ECDSA_SIG_free(signature);
    return raw;
}

} // namespace

SigningKey::SigningKey(std::shared_ptr<EVP_PKEY> key, QString keyId, QString algorithm)
    : m_key(std::move(key)), m_keyId(std::move(keyId)), m_algorithm(std::move(algorithm))
{
}

SigningKey SigningKey::ec(const QString &keyId)
{
    return SigningKey(owned(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")), keyId,
                      QStringLiteral("ES256"));
}

SigningKey SigningKey::rsa(const QString &keyId)
{
    // The key size goes through a variadic argument that OpenSSL reads as size_t, so a plain int
    // would have the wrong type.
    return SigningKey(owned(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))), keyId,
                      QStringLiteral("RS256"));
}

QJsonObject SigningKey::jwk() const
{
    QJsonObject key{{QStringLiteral("kid"), m_keyId},
                    {QStringLiteral("alg"), m_algorithm},
                    {QStringLiteral("use"), QStringLiteral("sig")}};
    if (m_algorithm == u"ES256") {
        key.insert(QStringLiteral("kty"), QStringLiteral("EC"));
        key.insert(QStringLiteral("crv"), QStringLiteral("P-256"));
        key.insert(QStringLiteral("x"), QString::fromLatin1(base64Url(bignumParam(
                                            m_key.get(), OSSL_PKEY_PARAM_EC_PUB_X, p256FieldBytes))));
        key.insert(QStringLiteral("y"), QString::fromLatin1(base64Url(bignumParam(
                                            m_key.get(), OSSL_PKEY_PARAM_EC_PUB_Y, p256FieldBytes))));
    } else {
        key.insert(QStringLiteral("kty"), QStringLiteral("RSA"));
        key.insert(QStringLiteral("n"),
                   QString::fromLatin1(base64Url(bignumParam(m_key.get(), OSSL_PKEY_PARAM_RSA_N))));
        key.insert(QStringLiteral("e"),
                   QString::fromLatin1(base64Url(bignumParam(m_key.get(), OSSL_PKEY_PARAM_RSA_E))));
    }
    return key;
}

QByteArray SigningKey::sign(const QJsonObject &claims) const
{
    return sign(QJsonObject{{QStringLiteral("alg"), m_algorithm},
                            {QStringLiteral("kid"), m_keyId},
                            {QStringLiteral("typ"), QStringLiteral("JWT")}},
                claims);
}

QByteArray SigningKey::sign(const QJsonObject &header, const QJsonObject &claims) const
{
    const QByteArray input = compact(header) + '.' + compact(claims);
    QByteArray signature = digestSign(m_key.get(), input);
    // OpenSSL returns DER for EC keys, so an ES256 signature is turned into 64 fixed bytes; an RSA
    // signature is used as it is. The key's algorithm decides, even when the given header names
    // another.
    if (m_algorithm == u"ES256")
        signature = rawEcdsa(signature);
    return input + '.' + base64Url(signature);
}

QJsonObject userClaims(const QString &userId, qint64 lifetimeSecs)
{
    // Read once, so exp minus iat is exactly lifetimeSecs.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return {{QStringLiteral("sub"), userId},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("iat"), now},
            {QStringLiteral("exp"), now + lifetimeSecs}};
}

QByteArray signHs256(const QByteArray &secret, const QJsonObject &claims, const QJsonObject &extraHeader)
{
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                       {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // Extra fields go in last and replace a default of the same name, alg included.
    for (auto it = extraHeader.begin(); it != extraHeader.end(); ++it)
        header.insert(it.key(), it.value());
    const QByteArray input = compact(header) + '.' + compact(claims);
    return input + '.' +
           base64Url(QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256));
}

} // namespace hl::test
