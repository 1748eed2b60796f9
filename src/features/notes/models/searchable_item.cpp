/*
 * Builds the entries of the item picker from notes, canvases and PDF rows. Each entry gets a fixed
 * type word, which tells the three kinds apart once they share one list.
 */
#include "features/notes/models/searchable_item.h"

#include "base/error/app_exception.h"
#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/note_model.h"

namespace hl {

SearchableItem SearchableItem::fromNote(const NoteModel &note)
{
    if (!note.id)
        throw AppException(QStringLiteral("A note without id cannot be linked"));
    return {*note.id, note.title, QStringLiteral("note")};
}

SearchableItem SearchableItem::fromCanvas(const CanvasModel &canvas)
{
    if (!canvas.id)
        throw AppException(QStringLiteral("A canvas without id cannot be linked"));
    return {*canvas.id, canvas.title, QStringLiteral("canvas")};
}

SearchableItem SearchableItem::fromPdf(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    const QJsonValue fileName = row.value(QStringLiteral("file_name"));
    // A PDF comes as a raw row, so both columns are checked here; toString would turn a missing
    // one into an empty text and give an entry without id or name.
    if (!id.isString() || !fileName.isString())
        throw AppException(QStringLiteral("A PDF row needs a text id and file_name to be linked"));
    return {id.toString(), fileName.toString(), QStringLiteral("pdf")};
}

} // namespace hl
