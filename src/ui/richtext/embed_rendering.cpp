/*
 * Gathers what a builder needs to know about one embed from its character format, its block and
 * the editor's pointer state.
 */
#include "ui/richtext/embed_rendering.h"

#include "ui/richtext/format_properties.h"

#include <QTextBlock>
#include <QTextDocument>

namespace hl::richtext {

EmbedView EmbedRendering::view(const QTextDocument &document, int position,
                               const QTextCharFormat &format) const
{
    const QJsonObject operation = format.property(EmbedOperationProperty).toJsonObject();
    const QJsonObject insert = operation.value(QStringLiteral("insert")).toObject();
    EmbedView view;
    // The first key is the embed's type and its value the data. An insert that is no object, or an
    // empty one, leaves the embed default-constructed.
    if (!insert.isEmpty())
        view.embed = document::Embed(insert.constBegin().key(), insert.constBegin().value());
    view.attributes = operation.value(QStringLiteral("attributes")).toObject();
    view.font = format.font();
    view.position = position;
    const QTextBlock block = document.findBlock(position);
    // A block's length includes its line end, so an embed alone counts 2.
    view.aloneOnLine = block.length() == 2;
    // A document 600 wide with a margin of 4 and a left indent of 32 offers 560. The lower bound
    // of 0 covers a document without a text width, which reports -1.
    view.lineWidth =
        std::max<qreal>(0, document.textWidth() - 2 * document.documentMargin() -
                               block.blockFormat().leftMargin() - block.blockFormat().rightMargin());
    view.hovered = hovered == position;
    view.resizing = resizing == position;
    // Left unset for the other embeds, because a builder takes any value here as the size to use.
    if (view.resizing)
        view.dragSize = dragSize;
    view.images = images;
    return view;
}

} // namespace hl::richtext
