/*
 * Turns a file extension into the label, glyph and colour tone it is listed with, by exact
 * comparison with a lower-cased copy; the extension comes without its dot, so "PDF" matches while
 * ".pdf" falls through to the last line.
 */
#include "features/spaces/view_models/space_file_kind.h"

namespace hl {

SpaceFileKind SpaceFileKind::of(const QString &fileExt)
{
    const QString ext = fileExt.toLower();
    if (ext == u"note")
        return {QStringLiteral("Note"), QStringLiteral("📄"), Tone::Document};
    if (ext == u"pdf")
        return {QStringLiteral("PDF"), QStringLiteral("📕"), Tone::Pdf};
    if (ext == u"doc" || ext == u"docx")
        return {QStringLiteral("Word"), QStringLiteral("📄"), Tone::Document};
    if (ext == u"hwp" || ext == u"hwpx")
        return {QStringLiteral("HWP"), QStringLiteral("🖼"), Tone::Document};
    if (ext == u"xls" || ext == u"xlsx")
        return {QStringLiteral("Excel"), QStringLiteral("📊"), Tone::Spreadsheet};
    if (ext == u"ppt" || ext == u"pptx")
        return {QStringLiteral("PowerPoint"), QStringLiteral("📽"), Tone::Slides};
    if (ext == u"txt")
        return {QStringLiteral("Text"), QStringLiteral("📃"), Tone::Other};
    // Built from the extension as passed: "zip" gives "ZIP", and an empty one gives an empty text.
    return {fileExt.toUpper(), QStringLiteral("📃"), Tone::Other};
}

} // namespace hl
