#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"

namespace hl::richtext {

// The notes editor's "canvasLink" embeds: the stored name, purple and underlined, following a tap.
class CanvasLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit CanvasLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kCanvasLinkKey, .color = QColor(0x9c, 0x27, 0xb0)},
                           std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
