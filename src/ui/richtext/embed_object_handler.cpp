/*
 * Answers the text layout's questions about embed characters by passing them on to the builders.
 * Both calls build a new view from the character's format and the shared rendering state, then
 * look up the builder by the embed's type. The rendering is held by reference: it must outlive the
 * handler, and changes to its hover or drag state are seen at the next call.
 */
#include "ui/richtext/embed_object_handler.h"

#include "ui/richtext/embed_rendering.h"
#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace hl::richtext {

namespace {

// A square as high as a line of the surrounding font.
QSizeF unknownEmbedSize(const EmbedView &view)
{
    const qreal height = QFontMetricsF(view.font).height();
    return {height, height};
}

// A struck-through embed (a removed one in a merge diff) gets a line across its middle in its text
// colour; the text layer already paints its background as it does for text.
void paintStrike(QPainter &painter, const QRectF &box, const EmbedView &view, const QTextFormat &format)
{
    // Only the JSON value true counts; a missing attribute, false or the string "true" draws no
    // line.
    if (view.attributes.value(QStringLiteral("strike")) != QJsonValue(true))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(format.foreground().color(), 2));
    painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    painter.restore();
}

} // namespace

EmbedObjectHandler::EmbedObjectHandler(const EmbedRendering &rendering, QObject *parent)
    : QObject(parent), m_rendering(rendering)
{
}

QSizeF EmbedObjectHandler::intrinsicSize(QTextDocument *document, int position, const QTextFormat &format)
{
    const EmbedView view = m_rendering.view(*document, position, format.toCharFormat());
    if (const EmbedBuilder *builder = m_rendering.builder(view))
        return builder->size(view);
    return unknownEmbedSize(view);
}

void EmbedObjectHandler::drawObject(QPainter *painter, const QRectF &box, QTextDocument *document,
                                    int position, const QTextFormat &format)
{
    // Made the same way as in intrinsicSize(), so that the embed is drawn by the builder that
    // sized it.
    const EmbedView view = m_rendering.view(*document, position, format.toCharFormat());
    if (const EmbedBuilder *builder = m_rendering.builder(view)) {
        builder->paint(*painter, box, view);
    } else {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::neutralFill);
        // The inset leaves a gap to the neighbouring characters: a box of 20 by 20 shows a square
        // of 16.
        painter->drawRect(box.adjusted(2, 2, -2, -2));
        painter->restore();
    }
    // Comes last so that the line lies over the picture, and applies to unknown embeds as well.
    paintStrike(*painter, box, view, format);
}

} // namespace hl::richtext

#include "moc_embed_object_handler.cpp"
