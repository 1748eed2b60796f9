/*
 * Picks the character encoding of an HTML body and decodes it to a QString. A charset in the
 * content type wins, then a byte order mark, then a meta tag within the first 2048 bytes. UTF-8 is
 * used when none of them names an encoding.
 */
#include "web/net/html_body_decoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace hl::web {

namespace {

QByteArray charsetOf(const QByteArray &text, const QRegularExpression &pattern)
{
    // Latin-1 maps each byte to one character, so a body in an unknown encoding can still be
    // searched. No match gives an empty name.
    return pattern.match(QString::fromLatin1(text)).captured(1).toLatin1().trimmed();
}

} // namespace

QString decodeHtmlBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression headerCharset(QStringLiteral("charset\\s*=\\s*[\"']?([^\"';\\s]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metaCharset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([^\"'/>\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);

    QByteArray charset = charsetOf(contentType, headerCharset);
    if (charset.isEmpty()) {
        if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(body))
            return QStringDecoder(*bom).decode(body);
        charset = charsetOf(body.left(2048), metaCharset);
    }
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    // Reached when Qt has no decoder for the name found.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(body);
}

} // namespace hl::web
