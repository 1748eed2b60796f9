#pragma once

#include <QByteArray>
#include <QString>

namespace hl::web {

// The text of an HTML body: the charset of the Content-Type header, else the one a byte-order mark
// or a <meta> near the top names, else UTF-8. An unknown charset name falls back to UTF-8 as well.
QString decodeHtmlBody(const QByteArray &body, const QByteArray &contentType);

} // namespace hl::web
