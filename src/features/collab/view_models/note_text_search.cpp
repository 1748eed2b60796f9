/*
 * Filters notes by a plain substring test, reading the document's text only when the title does
 * not match.
 */
#include "features/collab/view_models/note_text_search.h"

#include "document/content_text.h"

namespace hl {

bool noteMatchesText(const NoteModel &note, const QString &text)
{
    return note.title.contains(text, Qt::CaseInsensitive) ||
           document::contentText(note.content).contains(text, Qt::CaseInsensitive);
}

QList<NoteModel> notesMatchingText(const QList<NoteModel> &notes, const QString &text)
{
    QList<NoteModel> found;
    // Every string contains the empty one, so an empty search would otherwise return all notes.
    if (text.trimmed().isEmpty())
        return found;
    for (const NoteModel &note : notes)
        if (noteMatchesText(note, text))
            found.append(note);
    return found;
}

} // namespace hl
