/*
 * Builds and classifies embeds, each a type key with a JSON value. The named constructors pair a
 * known key with a text, while the general one takes any pair unchecked, so code that needs a
 * usable link or image has to ask isWellFormed.
 */
#include "document/embed.h"

#include "document/embed_keys.h"

namespace hl::document {

Embed::Embed(QString type, QJsonValue value) : m_type(std::move(type)), m_value(std::move(value))
{
}

Embed Embed::noteLink(const QString &title)
{
    return Embed(kNoteLinkKey, title);
}

Embed Embed::canvasLink(const QString &title)
{
    return Embed(kCanvasLinkKey, title);
}

Embed Embed::pdfLink(const QString &fileName)
{
    return Embed(kPdfLinkKey, fileName);
}

Embed Embed::image(const QString &source)
{
    return Embed(kImageKey, source);
}

QString Embed::text() const
{
    return m_value.isString() ? m_value.toString() : QString();
}

bool Embed::isLink() const
{
    return m_type == kNoteLinkKey || m_type == kCanvasLinkKey || m_type == kPdfLinkKey;
}

bool Embed::isImage() const
{
    return m_type == kImageKey;
}

bool Embed::isWellFormed() const
{
    // An embed of another type is not well formed here even when its value is a text.
    return (isLink() || isImage()) && m_value.isString();
}

QJsonObject Embed::toJson() const
{
    return QJsonObject{{m_type, m_value}};
}

} // namespace hl::document
