#pragma once

#include "ui/richtext/embed_builder.h"

#include <QSizeF>
#include <QTextCharFormat>

#include <optional>

class QTextDocument;

namespace hl::richtext {

class ImageStore;

// What an editor draws its embeds with, and the pointer state the image views show.
struct EmbedRendering
{
    EmbedBuilders builders;
    ImageStore *images = nullptr;
    // Position of the embed under the pointer, -1 for none.
    int hovered = -1;
    // Position of the image being resized, and the size the drag has reached.
    int resizing = -1;
    QSizeF dragSize;

    // The view of the embed at `position`, whose character has `format`.
    EmbedView view(const QTextDocument &document, int position, const QTextCharFormat &format) const;
    const EmbedBuilder *builder(const EmbedView &view) const
    {
        return builderFor(builders, view.embed.type());
    }
};

} // namespace hl::richtext
