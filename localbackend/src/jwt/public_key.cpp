/*
 * Builds OpenSSL public keys from JSON Web Keys and checks signatures with them. fromJwk derives
 * the algorithm from the key type and hands the parameters to ecKey or rsaKey, which both go
 * through keyFromParams to have OpenSSL make and check the key. Later, verifies runs SHA-256 and
 * that key over the signing input, after derSignature has converted an ES256 signature. OpenSSL
 * objects are handed to owning pointers, so the many early returns need no clean-up of their own.
 */
#include "jwt/public_key.h"

#include "jwt/base64url.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace hl::localbackend {

namespace {

// The coordinates of a P-256 point, and r and s of its signatures, are 32 bytes each.
constexpr int p256FieldBytes = 32;
constexpr int smallestRsaBits = 2048;

// The release function is part of the type, so each alias below frees its object with the one
// function that fits it.
template<typename T, void (*release)(T *)>
struct Releaser
{
    void operator()(T *object) const { release(object); }
};

using ContextPtr = std::unique_ptr<EVP_PKEY_CTX, Releaser<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestPtr = std::unique_ptr<EVP_MD_CTX, Releaser<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Releaser<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Releaser<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, Releaser<OSSL_PARAM, OSSL_PARAM_free>>;
using SignaturePtr = std::unique_ptr<ECDSA_SIG, Releaser<ECDSA_SIG, ECDSA_SIG_free>>;

// Shared, because copies of a PublicKey, such as those KeySet::candidates returns, use the same
// OpenSSL key; the last owner frees it.
std::shared_ptr<EVP_PKEY> ownKey(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// None stands for a field that is missing, is no string or does not decode. An empty string
// decodes to an empty array, so the callers check sizes themselves.
std::optional<QByteArray> member(const QJsonObject &jwk, const char *name)
{
    const QJsonValue value = jwk.value(QLatin1String(name));
    if (!value.isString())
        return std::nullopt;
    return base64UrlDecode(value.toString().toLatin1());
}

// JWK and JWS numbers are unsigned with the highest byte first, which is the order BN_bin2bn
// reads.
BignumPtr bignum(const QByteArray &bigEndian)
{
    return BignumPtr(BN_bin2bn(reinterpret_cast<const unsigned char *>(bigEndian.constData()),
                               int(bigEndian.size()), nullptr));
}

// A public key made from its parameters, kept only when it passes OpenSSL's own check (an EC point
// must lie on the curve).
std::shared_ptr<EVP_PKEY> keyFromParams(const char *type, OSSL_PARAM *params)
{
    const ContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY *made = nullptr;
    // `made` is filled in only by the last call, so there is no key to free when one of these
    // steps fails.
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return nullptr;
    // Owned before the check, so that a key failing it is freed on return.
    std::shared_ptr<EVP_PKEY> key = ownKey(made);
    const ContextPtr check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1)
        return nullptr;
    return key;
}

std::shared_ptr<EVP_PKEY> ecKey(const QJsonObject &jwk)
{
    if (jwk.value(u"crv").toString() != u"P-256")
        return nullptr;
    const auto x = member(jwk, "x");
    const auto y = member(jwk, "y");
    // The coordinates have a fixed width. One sent without its leading zeros is shorter than 32
    // bytes and is refused, since joining it as it is would shift the bytes of the point.
    if (!x || !y || x->size() != p256FieldBytes || y->size() != p256FieldBytes)
        return nullptr;
    // The uncompressed point: 0x04, then x and y.
    QByteArray point = QByteArray(1, '\x04') + *x + *y;
    // OpenSSL's name for P-256, in an array because the parameter takes a non-const pointer. The
    // parameters only point at `group` and `point`, so both must live until keyFromParams returns.
    // The size 0 has OpenSSL measure the string.
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), size_t(point.size())),
        OSSL_PARAM_construct_end()};
    return keyFromParams("EC", params);
}

std::shared_ptr<EVP_PKEY> rsaKey(const QJsonObject &jwk)
{
    const auto n = member(jwk, "n");
    const auto e = member(jwk, "e");
    if (!n || !e || n->isEmpty() || e->isEmpty())
        return nullptr;
    const BignumPtr modulus = bignum(*n);
    const BignumPtr exponent = bignum(*e);
    // The builder refers to the pushed numbers until OSSL_PARAM_BLD_to_param copies them, so
    // `modulus` and `exponent` must live at least that long.
    const ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!modulus || !exponent || !build ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) != 1)
        return nullptr;
    const ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    if (!params)
        return nullptr;
    std::shared_ptr<EVP_PKEY> key = keyFromParams("RSA", params.get());
    // OpenSSL counts the bits of the modulus for an RSA key: 2048 passes, 2047 does not.
    if (!key || EVP_PKEY_get_bits(key.get()) < smallestRsaBits)
        return nullptr;
    return key;
}

// A JWS carries an ECDSA signature as r and s side by side; OpenSSL checks the DER form.
std::optional<QByteArray> derSignature(const QByteArray &rawSignature)
{
    // Exactly 64 bytes are accepted: the first 32 are r, the other 32 are s.
    if (rawSignature.size() != 2 * p256FieldBytes)
        return std::nullopt;
    SignaturePtr signature(ECDSA_SIG_new());
    BignumPtr r = bignum(rawSignature.left(p256FieldBytes));
    BignumPtr s = bignum(rawSignature.mid(p256FieldBytes));
    if (!signature || !r || !s)
        return std::nullopt;
    // The signature takes r and s over.
    ECDSA_SIG_set0(signature.get(), r.release(), s.release());
    // Without a buffer this call only measures. The DER length varies, as leading zeros are
    // dropped and a zero byte is put before a number whose top bit is set.
    const int length = i2d_ECDSA_SIG(signature.get(), nullptr);
    if (length <= 0)
        return std::nullopt;
    QByteArray der(length, Qt::Uninitialized);
    // The encoder moves the pointer it is given past what it wrote, so it gets a separate one.
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    if (i2d_ECDSA_SIG(signature.get(), &out) != length)
        return std::nullopt;
    return der;
}

} // namespace

PublicKey::PublicKey(std::shared_ptr<EVP_PKEY> key, QString keyId, QString algorithm)
    : m_key(std::move(key)), m_keyId(std::move(keyId)), m_algorithm(std::move(algorithm))
{
}

std::optional<PublicKey> PublicKey::fromJwk(const QJsonObject &jwk)
{
    const QJsonValue use = jwk.value(u"use");
    // A key without `use` is accepted. A `use` that is no string reads as empty and is refused.
    if (!use.isUndefined() && use.toString() != u"sig")
        return std::nullopt;
    const QString type = jwk.value(u"kty").toString();
    const QString algorithm = type == u"EC"    ? QStringLiteral("ES256")
                              : type == u"RSA" ? QStringLiteral("RS256")
                                               : QString();
    if (algorithm.isEmpty())
        return std::nullopt;
    // A key that names its algorithm is used for that one only.
    const QJsonValue named = jwk.value(u"alg");
    if (!named.isUndefined() && named.toString() != algorithm)
        return std::nullopt;
    std::shared_ptr<EVP_PKEY> key = type == u"EC" ? ecKey(jwk) : rsaKey(jwk);
    if (!key)
        return std::nullopt;
    // A missing `kid` becomes an empty id, so KeySet::candidates returns such a key only for
    // tokens that name no key.
    return PublicKey(std::move(key), jwk.value(u"kid").toString(), algorithm);
}

bool PublicKey::verifies(const QByteArray &signingInput, const QByteArray &signature) const
{
    QByteArray checked = signature;
    // An RS256 signature goes to OpenSSL as it came; only ES256 needs the other form.
    if (m_algorithm == u"ES256") {
        const std::optional<QByteArray> der = derSignature(signature);
        if (!der)
            return false;
        checked = *der;
    }
    const DigestPtr digest(EVP_MD_CTX_new());
    // For RSA keys OpenSSL defaults to PKCS #1 v1.5 padding, which is what RS256 uses, so no
    // padding is set.
    if (!digest || EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1)
        return false;
    // The result is 1 for a match, 0 for a mismatch and may be negative on an error, so comparing
    // with 1 makes errors count as refusals.
    return EVP_DigestVerify(digest.get(), reinterpret_cast<const unsigned char *>(checked.constData()),
                            size_t(checked.size()),
                            reinterpret_cast<const unsigned char *>(signingInput.constData()),
                            size_t(signingInput.size())) == 1;
}

} // namespace hl::localbackend
