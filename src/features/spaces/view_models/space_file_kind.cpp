#include "features/spaces/view_models/space_file_kind.h"

namespace hl {

SpaceFileKind SpaceFileKind::of(const QString &fileExt)
{
    const QString ext = fileExt.toLower();
    const QColor blue(0x21, 0x96, 0xF3);
    if (ext == u"note")
        return {QStringLiteral("Note"), QStringLiteral("📄"), blue};
    if (ext == u"pdf")
        return {QStringLiteral("PDF"), QStringLiteral("📕"), QColor(0xF4, 0x43, 0x36)};
    if (ext == u"doc" || ext == u"docx")
        return {QStringLiteral("Word"), QStringLiteral("📄"), blue};
    if (ext == u"hwp" || ext == u"hwpx")
        return {QStringLiteral("HWP"), QStringLiteral("🖼"), blue};
    if (ext == u"xls" || ext == u"xlsx")
        return {QStringLiteral("Excel"), QStringLiteral("📊"), QColor(0x4C, 0xAF, 0x50)};
    if (ext == u"ppt" || ext == u"pptx")
        return {QStringLiteral("PowerPoint"), QStringLiteral("📽"), QColor(0xFF, 0x98, 0x00)};
    const QColor dimWhite(0xFF, 0xFF, 0xFF, 0xB3);
    if (ext == u"txt")
        return {QStringLiteral("Text"), QStringLiteral("📃"), dimWhite};
    return {fileExt.toUpper(), QStringLiteral("📃"), dimWhite};
}

} // namespace hl
