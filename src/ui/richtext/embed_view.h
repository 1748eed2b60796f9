#pragma once

#include "document/embed.h"

#include <QFont>
#include <QJsonObject>
#include <QSizeF>

#include <optional>

namespace hl::richtext {

class ImageStore;

// One embed as a builder sees it when it sizes or draws it.
struct EmbedView
{
    document::Embed embed;
    // The operation's attributes ("width" and "height" of an image).
    QJsonObject attributes;
    // The font of the text around it.
    QFont font;
    // Its position in the document.
    int position = 0;
    // The embed is the only thing on its line, and the width that line offers.
    bool aloneOnLine = false;
    qreal lineWidth = 0;
    // The pointer is over it, a resize drag is under way, and the size that drag has reached.
    bool hovered = false;
    bool resizing = false;
    std::optional<QSizeF> dragSize;
    // Where images come from; null when the host gave none.
    ImageStore *images = nullptr;
};

} // namespace hl::richtext
