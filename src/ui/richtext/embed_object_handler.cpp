#include "ui/richtext/embed_object_handler.h"

#include "ui/richtext/embed_rendering.h"

#include <QFontMetricsF>
#include <QPainter>

namespace hl::richtext {

namespace {

QSizeF unknownEmbedSize(const EmbedView &view)
{
    const qreal height = QFontMetricsF(view.font).height();
    return {height, height};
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
    const EmbedView view = m_rendering.view(*document, position, format.toCharFormat());
    if (const EmbedBuilder *builder = m_rendering.builder(view)) {
        builder->paint(*painter, box, view);
        return;
    }
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xe0, 0xe0, 0xe0));
    painter->drawRect(box.adjusted(2, 2, -2, -2));
    painter->restore();
}

} // namespace hl::richtext
