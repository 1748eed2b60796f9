#include "ui/richtext/embed_builder_sets.h"

#include "document/embed_keys.h"
#include "ui/richtext/canvas_link_embed_builder.h"
#include "ui/richtext/desktop_image_embed_builder.h"
#include "ui/richtext/image_embed_builder.h"
#include "ui/richtext/note_link_embed_builder.h"
#include "ui/richtext/pdf_link_embed_builder.h"

namespace hl::richtext {

namespace {

const QColor kNoteBlue(0x21, 0x96, 0xf3);
const QColor kCanvasPurple(0x9c, 0x27, 0xb0);
const QColor kPdfRed(0xf4, 0x43, 0x36);

LinkLook link(QLatin1StringView key, QColor color, LinkLook::Shape shape = LinkLook::Shape::UnderlinedText)
{
    LinkLook look;
    look.key = key;
    look.color = color;
    look.shape = shape;
    return look;
}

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
    image.largestDrag = QSizeF(800, 600);
    image.opensAtStoredSize = false;
    return {imageBuilder(image)};
}

EmbedBuilders notePreviewBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, kNoteBlue);
    note.plainTextPrefix = QStringLiteral("[노트 링크: ");
    LinkLook canvas = link(document::kCanvasLinkKey, kCanvasPurple);
    canvas.plainTextPrefix = QStringLiteral("[캔버스 링크: ");
    LinkLook pdf = link(document::kPdfLinkKey, kPdfRed);
    pdf.plainTextPrefix = QStringLiteral("[PDF 링크: ");
    ImageLook image;
    image.failure = ImageLook::Failure::LightBoxWithText;
    return {imageBuilder(image), linkBuilder(note), linkBuilder(canvas), linkBuilder(pdf)};
}

EmbedBuilders spaceNoteViewerBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, kNoteBlue, LinkLook::Shape::Chip);
    LinkLook canvas = link(document::kCanvasLinkKey, kCanvasPurple, LinkLook::Shape::Chip);
    LinkLook pdf = link(document::kPdfLinkKey, kPdfRed, LinkLook::Shape::Chip);
    pdf.pdfIcon = true;
    for (LinkLook *look : {&note, &canvas, &pdf})
        look->expanded = true;
    ImageLook image;
    image.loading = ImageLook::Loading::DarkBoxWithSpinner;
    image.failure = ImageLook::Failure::DarkBox;
    return {imageBuilder(image), linkBuilder(note), linkBuilder(canvas), linkBuilder(pdf)};
}

EmbedBuilders mergeViewBuilders()
{
    LinkLook note = link(document::kNoteLinkKey, kNoteBlue);
    note.pixelSize = 15;
    LinkLook canvas = link(document::kCanvasLinkKey, kCanvasPurple);
    LinkLook pdf = link(document::kPdfLinkKey, kPdfRed);
    for (LinkLook *look : {&note, &canvas, &pdf})
        look->expanded = true;
    return {
        linkBuilder(note),
        std::make_shared<DesktopImageEmbedBuilder>(DesktopImageEmbedBuilder::View::NonResizableQuillImage),
        linkBuilder(canvas), linkBuilder(pdf)};
}

} // namespace hl::richtext
