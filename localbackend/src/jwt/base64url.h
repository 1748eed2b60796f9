#pragma once

#include <QByteArray>

#include <optional>

namespace hl::localbackend {

// The unpadded URL-safe base64 that JWTs use.
QByteArray base64UrlEncode(const QByteArray &data);
// Empty optional when the text is not strict unpadded base64url.
std::optional<QByteArray> base64UrlDecode(const QByteArray &text);

} // namespace hl::localbackend
