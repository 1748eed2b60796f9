/*
 * Measures and paints a link's name either as underlined text or as a tinted chip, and passes taps
 * to an optional handler. Measuring and painting both take their font from font(), so the drawn
 * text fits the space size() asked for. The padding and icon widths added in size() are the same
 * steps by which paint() moves the text to the right, and a change to one needs the same change in
 * the other.
 */
#include "ui/richtext/link_embed_builder.h"

#include "ui/richtext/embed_icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace hl::richtext {

namespace {

constexpr qreal kChipPadding = 6;
constexpr qreal kIconSize = 16;
constexpr qreal kIconGap = 4;

} // namespace

LinkEmbedBuilder::LinkEmbedBuilder(LinkLook look, LinkTap onLinkTap)
    : m_look(std::move(look)), m_onLinkTap(std::move(onLinkTap))
{
}

// A chip is fixed at 14 px whatever pixelSize says. Underline and strike-out from the surrounding
// text are cleared, so the only underline is the one paint() draws itself.
QFont LinkEmbedBuilder::font(const EmbedView &view) const
{
    QFont font = view.font;
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (m_look.shape == LinkLook::Shape::Chip)
        font.setPixelSize(14);
    else if (m_look.pixelSize > 0)
        font.setPixelSize(m_look.pixelSize);
    return font;
}

QSizeF LinkEmbedBuilder::size(const EmbedView &view) const
{
    const QFontMetricsF metrics(font(view));
    qreal width = metrics.horizontalAdvance(view.embed.text());
    // An inline object stands on the baseline: the text's descent hangs below its box.
    qreal height = metrics.ascent();
    if (m_look.shape == LinkLook::Shape::Chip) {
        // A name 50 wide makes a chip of 50 + 12 = 62, or 82 with the icon and its gap.
        width += 2 * kChipPadding + (m_look.pdfIcon ? kIconSize + kIconGap : 0);
        // The text or the icon decides, whichever is taller: a font height of 18 gives 22, and one
        // of 12 gives 16 + 4 = 20.
        height = std::max(metrics.height(), kIconSize) + 4;
    }
    // Widens to the full line but never narrows, so a name longer than the line keeps its own
    // width.
    if (m_look.expanded && view.aloneOnLine)
        width = std::max(width, view.lineWidth);
    return {width, height};
}

void LinkEmbedBuilder::paint(QPainter &painter, const QRectF &box, const EmbedView &view) const
{
    const QFont textFont = font(view);
    const QFontMetricsF metrics(textFont);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    qreal x = box.left();
    if (m_look.shape == LinkLook::Shape::Chip) {
        // Measured again without the view's line width, so the chip hugs its name even when an
        // expanded embed's box spans the whole line.
        const QRectF chip(box.left(), box.top(), size({view.embed, {}, view.font}).width(), box.height());
        QColor fill = m_look.color;
        fill.setAlphaF(0.2f);
        QColor border = m_look.color;
        border.setAlphaF(0.5f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // Half a pixel inwards keeps the 1 wide border within the chip's rectangle.
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        x += kChipPadding;
        if (m_look.pdfIcon) {
            paintPdfIcon(painter, QRectF(x, box.center().y() - kIconSize / 2, kIconSize, kIconSize));
            x += kIconSize + kIconGap;
        }
    }
    painter.setFont(textFont);
    painter.setPen(m_look.color);
    // A chip centres its text: with a box 22 high, a font height of 18 and an ascent of 14, the
    // baseline is 2 + 14 = 16 below the top. Plain text sits on the box's bottom edge, since
    // size() made the box just one ascent high.
    const qreal baseline = m_look.shape == LinkLook::Shape::Chip
                               ? box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent()
                               : box.bottom();
    painter.drawText(QPointF(x, baseline), view.embed.text());
    if (m_look.shape == LinkLook::Shape::UnderlinedText) {
        const qreal y = baseline + metrics.underlinePos();
        // At least 1 wide, so that the line does not fade in small fonts.
        painter.setPen(QPen(m_look.color, std::max<qreal>(1, metrics.lineWidth())));
        painter.drawLine(QPointF(x, y), QPointF(x + metrics.horizontalAdvance(view.embed.text()), y));
    }
    painter.restore();
}

QString LinkEmbedBuilder::toPlainText(const document::Embed &embed) const
{
    // With the prefix "[Note: " a link named "Plan" becomes "[Note: Plan]"; the closing bracket is
    // added here, so the prefix must bring the opening one.
    if (m_look.plainTextPrefix.isEmpty())
        return EmbedBuilder::toPlainText(embed);
    return m_look.plainTextPrefix + embed.text() + u']';
}

bool LinkEmbedBuilder::tap(const document::Embed &embed) const
{
    // False tells the caller that the tap was not used.
    if (!m_onLinkTap)
        return false;
    m_onLinkTap(embed.text());
    return true;
}

} // namespace hl::richtext
