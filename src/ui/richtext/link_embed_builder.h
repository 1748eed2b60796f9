#pragma once

#include "ui/richtext/embed_builder.h"

#include <QColor>

#include <functional>

namespace hl::richtext {

// What a link embed (note, canvas or PDF) looks like and does in one kind of view.
struct LinkLook
{
    enum class Shape {
        // The name as text in the link's colour, underlined.
        UnderlinedText,
        // The name at 14 px in a rounded chip tinted with the link's colour.
        Chip,
    };

    QString key;
    QColor color;
    Shape shape = Shape::UnderlinedText;
    // 0: the size of the text around it.
    int pixelSize = 0;
    // A red PDF mark before the name (chips only).
    bool pdfIcon = false;
    bool expanded = false;
    // Plain text: prefix + name + "]"; U+FFFC when empty.
    QString plainTextPrefix;
};

// Called with the embed's value (the linked item's name).
using LinkTap = std::function<void(const QString &name)>;

// Draws a link embed as its stored name and, when given a tap handler, follows it on a tap.
class LinkEmbedBuilder : public EmbedBuilder
{
public:
    LinkEmbedBuilder(LinkLook look, LinkTap onLinkTap = {});

    QString key() const override { return m_look.key; }
    bool expanded() const override { return m_look.expanded; }
    QSizeF size(const EmbedView &view) const override;
    void paint(QPainter &painter, const QRectF &box, const EmbedView &view) const override;
    QString toPlainText(const document::Embed &embed) const override;
    bool isTappable() const override { return bool(m_onLinkTap); }
    bool tap(const document::Embed &embed) const override;

private:
    QFont font(const EmbedView &view) const;

    LinkLook m_look;
    LinkTap m_onLinkTap;
};

} // namespace hl::richtext
