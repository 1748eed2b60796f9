/*
 * Builds note contents as insert operations and writes notes through a user's repository, waiting
 * for each call to finish so that tests can run step by step.
 */
#include "note_fixtures.h"

#include "support/async_wait.h"
#include "support/notes/notes_user.h"

#include <QJsonObject>

namespace hl::test {

QJsonArray linesDocument(const QStringList &lines)
{
    QJsonArray content;
    for (const QString &line : lines)
        content.append(QJsonObject{{QStringLiteral("insert"), QString(line + QLatin1Char('\n'))}});
    return content;
}

NoteModel storedNote(NotesUser &user, const QString &title, const QJsonArray &content, bool shared)
{
    NoteModel note;
    note.title = title;
    note.content = content;
    note.creatorId = user.id();
    note.isShared = shared;
    note.createdAt = QDateTime::currentDateTime();
    // The local `note` gets no id here, so the stored one is read back by the id the insert
    // returned.
    const QString id = hl::test::waitFor(user.repository().insertNote(note));
    return hl::test::waitFor(user.repository().getNote(id));
}

} // namespace hl::test
