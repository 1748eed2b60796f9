/*
 * Stores a one-line note for a test user and reads it back, waiting for each repository call to
 * finish, so callers get the row with its id.
 */
#include "graph_test_items.h"

#include "support/async_wait.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::test {

NoteModel insertNoteWithText(NotesUser &user, const QString &title, const QString &text, bool shared)
{
    NoteModel note;
    note.title = title;
    // The line feed ends the inserted text as a line.
    note.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QString(text + u'\n')}}};
    note.creatorId = user.id();
    note.isShared = shared;
    note.createdAt = QDateTime::currentDateTime();
    const QString id = hl::test::waitFor(user.repository().insertNote(note));
    return hl::test::waitFor(user.repository().getNote(id));
}

} // namespace hl::test
