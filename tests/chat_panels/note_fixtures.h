#pragma once

#include "features/notes/models/note_model.h"

#include <QJsonArray>
#include <QString>

namespace hl::test {

class NotesUser;

// A note document of plain lines.
QJsonArray linesDocument(const QStringList &lines);

// Stores a note of `user` with that content and gives it back as the backend has it.
NoteModel storedNote(NotesUser &user, const QString &title, const QJsonArray &content, bool shared = false);

} // namespace hl::test
