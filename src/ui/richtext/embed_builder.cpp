/*
 * Supplies the behaviour a builder has when it overrides nothing, and the lookup that matches an
 * embed to its builder. builderPlainText() joins the operations in document order and uses that
 * lookup for each embed.
 */
#include "ui/richtext/embed_builder.h"

#include "document/embed_keys.h"

#include <algorithm>

namespace hl::richtext {

QString EmbedBuilder::toPlainText(const document::Embed &) const
{
    return QString(QChar(document::kObjectReplacement));
}

bool EmbedBuilder::tap(const document::Embed &) const
{
    return false;
}

QRectF EmbedBuilder::resizeHandle(const QRectF &, const EmbedView &) const
{
    return {};
}

QSizeF EmbedBuilder::dragSize(const QSizeF &wanted) const
{
    // Each side is raised on its own, so the proportions can change: 50 by 300 becomes 100 by 300.
    constexpr qreal smallest = 100;
    return {std::max(wanted.width(), smallest), std::max(wanted.height(), smallest)};
}

void EmbedBuilder::resized(const EmbedView &, const QSizeF &) const
{
}

const EmbedBuilder *builderFor(const EmbedBuilders &builders, const QString &type)
{
    // List order decides between builders with the same key. The returned pointer is not owned by
    // the caller and relies on the builder staying alive.
    for (const auto &builder : builders) {
        if (builder->key() == type)
            return builder.get();
    }
    return nullptr;
}

QString builderPlainText(const document::NoteDocument &document, const EmbedBuilders &builders)
{
    QString text;
    for (const document::DeltaOperation &operation : document.operations()) {
        if (operation.isText()) {
            text += operation.insertText();
        } else if (operation.isEmbed()) {
            const document::Embed embed = operation.insertEmbed();
            const EmbedBuilder *builder = builderFor(builders, embed.type());
            // Operations that are neither text nor embed add nothing.
            text += builder ? builder->toPlainText(embed) : QString(QChar(document::kObjectReplacement));
        }
    }
    return text;
}

} // namespace hl::richtext
