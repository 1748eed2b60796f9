#pragma once

#include "document/embed_keys.h"
#include "ui/richtext/link_embed_builder.h"
#include "ui/theme_colors.h"

namespace hl::richtext {

// The notes editor's "pdfLink" embeds: the stored name, red and underlined, following a tap.
class PdfLinkEmbedBuilder : public LinkEmbedBuilder
{
public:
    explicit PdfLinkEmbedBuilder(LinkTap onLinkTap)
        : LinkEmbedBuilder({.key = document::kPdfLinkKey, .color = theme::pdfKind}, std::move(onLinkTap))
    {
    }
};

} // namespace hl::richtext
