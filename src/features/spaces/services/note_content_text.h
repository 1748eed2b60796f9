#pragma once

#include <QJsonArray>
#include <QString>

namespace hl {

// The text a note is stored in a space as: its document as Markdown. When the stored content is no
// readable document (the reader reports problems, or the Markdown comes out empty while the note
// has text) the text inserts alone, joined without separators; embeds are left out.
QString noteContentText(const QJsonArray &content);

// The plain inserted texts of the operations, in order, embeds and other entries skipped.
QString noteInsertedText(const QJsonArray &content);

} // namespace hl
