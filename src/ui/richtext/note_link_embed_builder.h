#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"
#include "ui/theme_colors.h"

namespace hl::richtext {

// The notes editor's "noteLink" embeds: the stored name, blue and underlined, following a tap.
class NoteLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit NoteLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kNoteLinkKey, .color = theme::noteKind}, std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
