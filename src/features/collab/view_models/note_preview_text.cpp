/*
 * Flattens a note's document to one line and shortens it for display.
 */
#include "features/collab/view_models/note_preview_text.h"

#include "document/text_inserts.h"

namespace hl {

namespace {

// Counted in UTF-16 units: 80 stay whole, while 81 become the first 80 plus three dots.
constexpr qsizetype previewLength = 80;

} // namespace

QString notePreviewText(const QJsonValue &content)
{
    const QString text = document::singleLineText(content).value_or(QString());
    if (text.size() <= previewLength)
        return text;
    return text.left(previewLength) + QStringLiteral("...");
}

} // namespace hl
