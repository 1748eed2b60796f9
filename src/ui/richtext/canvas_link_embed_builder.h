#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"
#include "ui/theme_colors.h"

namespace hl::richtext {

// The notes editor's "canvasLink" embeds: the stored name, purple and underlined, following a tap.
class CanvasLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit CanvasLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kCanvasLinkKey, .color = theme::canvasKind},
                           std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
