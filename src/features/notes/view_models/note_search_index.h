#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

namespace hl {

// The notes the sidebar search runs over, each with its title and written text lower-cased once, so
// that a keystroke costs one substring scan per note and no re-reading of documents. A note matches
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
    QList<QString> m_haystacks;
};

} // namespace hl
