#pragma once

#include "ui/richtext/image_embed_builder.h"

namespace hl::richtext {

// The notes editor's image embeds, drawn as a `ResizableQuillImage` (hover border, drag handle); the
// merge screens' builder of the same name draws a `NonResizableQuillImage`.
class DesktopImageEmbedBuilder : public ImageEmbedBuilder
{
public:
    enum class View {
        ResizableQuillImage,
        NonResizableQuillImage,
    };

    explicit DesktopImageEmbedBuilder(View view)
        : ImageEmbedBuilder({.resizable = view == View::ResizableQuillImage})
    {
    }
};

} // namespace hl::richtext
