#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"

namespace hl::richtext {

// The notes editor's "noteLink" embeds: the stored name, blue and underlined, following a tap.
class NoteLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit NoteLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kNoteLinkKey, .color = QColor(0x21, 0x96, 0xf3)},
                           std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
