#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

namespace hl {

// Whether the note's title or its written text holds `text`, ignoring case. The document is searched
// by its text (the way the keyword search reads it), never by its stored JSON, so operation keys and
// attribute names such as "insert" or "bold" match nothing the user did not write.
bool noteMatchesText(const NoteModel &note, const QString &text);

// The notes that match, in their order; none for an empty (or blank) text.
QList<NoteModel> notesMatchingText(const QList<NoteModel> &notes, const QString &text);

} // namespace hl
