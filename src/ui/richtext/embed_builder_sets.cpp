/*
 * Assembles the builder lists that decide how embeds look and react on different screens. Each
 * look is filled in first and then handed by value to a helper that wraps it in a shared builder,
 * so later changes to the look would not reach the builder. A call makes new builders, so whatever
 * a builder remembers is shared by copies of that list but not with the list of another call.
 */
#include "ui/richtext/embed_builder_sets.h"

#include "document/embed_keys.h"
#include "ui/richtext/canvas_link_embed_builder.h"
#include "ui/richtext/desktop_image_embed_builder.h"
#include "ui/richtext/image_embed_builder.h"
#include "ui/richtext/note_link_embed_builder.h"
#include "ui/richtext/pdf_link_embed_builder.h"
#include "ui/theme_colors.h"

namespace hl::richtext {

namespace {

// Sets the key, colour and shape and leaves the other fields at their defaults, which callers then
// override one by one.
LinkLook link(QLatin1StringView key, QColor color, LinkLook::Shape shape = LinkLook::Shape::UnderlinedText)
{
    LinkLook look;
    look.key = key;
    look.color = color;
    look.shape = shape;
    return look;
}

// The sets that pass no tap get a default-constructed one.
std::shared_ptr<const EmbedBuilder> linkBuilder(LinkLook look, LinkTap tap = {})
{
    return std::make_shared<LinkEmbedBuilder>(std::move(look), std::move(tap));
}

std::shared_ptr<const EmbedBuilder> imageBuilder(ImageLook look)
{
    return std::make_shared<ImageEmbedBuilder>(look);
}

} // namespace

EmbedBuilders noteEditorBuilders(LinkTaps taps)
{
    // The handlers are moved out of the function's own copy of `taps`, each into a single builder.
    return {
        std::make_shared<NoteLinkEmbedBuilder>(std::move(taps.onNoteLinkTap)),
        std::make_shared<CanvasLinkEmbedBuilder>(std::move(taps.onCanvasLinkTap)),
        std::make_shared<PdfLinkEmbedBuilder>(std::move(taps.onPdfLinkTap)),
        std::make_shared<DesktopImageEmbedBuilder>(DesktopImageEmbedBuilder::View::ResizableQuillImage),
    };
}

EmbedBuilders postEditorBuilders()
{
    ImageLook image;
    image.resizable = true;
    // Caps each side separately, after the general minimum of 100: a drag to 1000 by 50 ends at
    // 800 by 100.
    image.largestDrag = QSizeF(800, 600);
    // Makes the builder keep the sizes reached by dragging in itself, so an image opens at the
    // default size again once a new list is made.
    image.opensAtStoredSize = false;
    return {imageBuilder(image)};
}

EmbedBuilders notePreviewBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, theme::noteKind);
    note.plainTextPrefix = QStringLiteral("[노트 링크: ");
    LinkLook canvas = link(document::kCanvasLinkKey, theme::canvasKind);
    canvas.plainTextPrefix = QStringLiteral("[캔버스 링크: ");
    LinkLook pdf = link(document::kPdfLinkKey, theme::pdfKind);
    pdf.plainTextPrefix = QStringLiteral("[PDF 링크: ");
    // `resizable` is not set here, unlike in the post editors' look.
    ImageLook image;
    image.failure = ImageLook::Failure::LightBoxWithText;
    return {imageBuilder(image), linkBuilder(note), linkBuilder(canvas), linkBuilder(pdf)};
}

EmbedBuilders spaceNoteViewerBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, theme::noteKind, LinkLook::Shape::Chip);
    LinkLook canvas = link(document::kCanvasLinkKey, theme::canvasKind, LinkLook::Shape::Chip);
    LinkLook pdf = link(document::kPdfLinkKey, theme::pdfKind, LinkLook::Shape::Chip);
    pdf.pdfIcon = true;
    // Goes through pointers so that the three looks themselves change, and has to run before
    // linkBuilder() copies them below.
    for (LinkLook *look : {&note, &canvas, &pdf})
        look->expanded = true;
    ImageLook image;
    // These two choices select the branches ImageEmbedBuilder takes while a picture loads and when
    // it fails.
    image.loading = ImageLook::Loading::DarkBoxWithSpinner;
    image.failure = ImageLook::Failure::DarkBox;
    return {imageBuilder(image), linkBuilder(note), linkBuilder(canvas), linkBuilder(pdf)};
}

EmbedBuilders mergeViewBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, theme::noteKind);
    // Only the note link gets a size of its own; the other two keep the default.
    note.pixelSize = 15;
    LinkLook canvas = link(document::kCanvasLinkKey, theme::canvasKind);
    LinkLook pdf = link(document::kPdfLinkKey, theme::pdfKind);
    for (LinkLook *look : {&note, &canvas, &pdf})
        look->expanded = true;
    return {
        linkBuilder(note),
        std::make_shared<DesktopImageEmbedBuilder>(DesktopImageEmbedBuilder::View::NonResizableQuillImage),
        linkBuilder(canvas), linkBuilder(pdf)};
}

} // namespace hl::richtext
