#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"

namespace hl::richtext {

// The notes editor's "pdfLink" embeds: the stored name, red and underlined, following a tap.
class PdfLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit PdfLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kPdfLinkKey, .color = QColor(0xf4, 0x43, 0x36)},
                           std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
