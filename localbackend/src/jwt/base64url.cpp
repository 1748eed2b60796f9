/*
 * Keeps the base64 options of both directions side by side, so that the decoder accepts what the
 * encoder writes.
 */
#include "jwt/base64url.h"

namespace hl::localbackend {

QByteArray base64UrlEncode(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> base64UrlDecode(const QByteArray &text)
{
    // Without the abort option Qt skips invalid characters, and different texts could decode to
    // the same bytes.
    const auto result =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

} // namespace hl::localbackend
