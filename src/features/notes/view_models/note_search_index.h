#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

namespace hl {

// The notes the sidebar search runs over, each with its title and written text lower-cased once and
// laid end to end in one text, so that a keystroke costs a single substring scan and no re-reading of
// documents. A note matches
// when its title or its text holds the query, ignoring case; the document's JSON keys ("insert",
// attribute names) are not text the user wrote and match nothing.
class NoteSearchIndex
{
public:
    void reset(QList<NoteModel> notes);
    bool isEmpty() const { return m_notes.isEmpty(); }

    // In the order given to reset(); nothing for an empty query.
    QList<NoteModel> match(const QString &query) const;

private:
    QList<NoteModel> m_notes;
    // Every note's text, each followed by a NUL that no query holds, so no hit spans two notes.
    QString m_text;
    // Where each note's text starts in m_text, in note order.
    QList<qsizetype> m_starts;
};

} // namespace hl
