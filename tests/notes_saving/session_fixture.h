#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_editor_session.h"
#include "support/notes/notes_user.h"
#include "ui/richtext/rich_text_controller.h"

#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hl::test {

// A signed-in user's open-note session over the local backend, with an editor controller, a recovery
// folder of its own and a count of the HTTP requests its client finished.
class SessionFixture
{
public:
    explicit SessionFixture(const QString &userName = QStringLiteral("alice"));
    ~SessionFixture();

    NotesUser &user() { return m_user; }
    richtext::RichTextController &controller() { return m_controller; }
    NoteEditorSession &session() { return *m_session; }
    QString recoveryFolder() const { return m_recoveryDir.path(); }
    int finishedRequests() const { return m_finishedRequests; }

    // Inserts a note of this user holding `text` (each line a text run) and gives it with its id.
    NoteModel insertNote(const QString &text, bool shared = false);
    // Types `text` at `position` as the editor would, caret after it.
    void type(int position, const QString &text);
    // Types at the end of the first line.
    void typeAtFirstLineEnd(const QString &text);

    // The stored row's content and title.
    static QJsonArray storedContent(const QString &noteId);
    static QString storedTitle(const QString &noteId);

private:
    NotesUser m_user;
    QTemporaryDir m_recoveryDir;
    richtext::RichTextController m_controller;
    std::unique_ptr<NoteEditorSession> m_session;
    int m_finishedRequests = 0;
};

// A document of text lines, as stored.
QJsonArray documentOfText(const QString &text);

} // namespace hl::test
