#pragma once

#include "ui/richtext/embed_builder.h"
#include "ui/richtext/link_embed_builder.h"

namespace hl::richtext {

// What the notes editor does when a link embed is tapped, by kind.
struct LinkTaps
{
    LinkTap onNoteLinkTap;
    LinkTap onCanvasLinkTap;
    LinkTap onPdfLinkTap;
};

// The notes editor: note links blue, canvas links purple, PDF links red, each underlined text that
// follows a tap; images resizable (`ResizableQuillImage`) and "[이미지]" in plain text.
EmbedBuilders noteEditorBuilders(LinkTaps taps);

// The board's post editors: images resizable up to 800 by 600, each opening at 300 by 200 whatever
// size is stored with it.
EmbedBuilders postEditorBuilders();

// The chat workspace's note preview: links as underlined coloured text, whose plain text names them
// ("[노트 링크: …]"); an image shows nothing while it loads and a light box with
// "이미지를 로드할 수 없습니다" when it fails.
EmbedBuilders notePreviewBuilders();

// The knowledge space's note viewer: links as tinted chips (the PDF one with its mark) that fill their
// line when alone on it, U+FFFC in plain text; an image shows a dark box with a spinner while it
// loads and a dark box with a broken-image mark when it fails.
EmbedBuilders spaceNoteViewerBuilders();

// The merge screens' read-only pane: note links blue at 15 px, canvas links purple, PDF links red,
// all underlined and filling their line when alone on it; images without resizing
// (`NonResizableQuillImage`).
EmbedBuilders mergeViewBuilders();

} // namespace hl::richtext
