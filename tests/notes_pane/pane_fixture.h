#pragma once

#include "features/notes/models/note_model.h"
#include "support/notes/notes_user.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl {
class NoteEditorPane;
}

namespace hl::test {

// Two users of the local backend, "alice", who writes and publishes notes, and "bob", who reads and
// forks them, each with a window whose widgets read that user's providers.
class PaneFixture
{
public:
    PaneFixture();
    ~PaneFixture();

    NotesUser &alice() { return *m_alice; }
    NotesUser &bob() { return *m_bob; }
    QWidget &aliceWindow() { return *m_aliceWindow; }
    QWidget &bobWindow() { return *m_bobWindow; }

    // A note of alice's holding `lines`; its id.
    QString aliceNote(const QStringList &lines, bool shared);
    // The stored note as `user` reads it.
    NoteModel stored(NotesUser &user, const QString &noteId);
    // The pane on `note`, filling `window`, shown.
    NoteEditorPane *openPane(QWidget &window, const NoteModel &note);

private:
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<QWidget> m_aliceWindow;
    std::unique_ptr<QWidget> m_bobWindow;
};

// A document of one text operation per line.
QJsonArray paneLines(const QStringList &lines);
// The text of the message bar shown in the window of `widget`, once there is one.
QString shownMessageBar(QWidget &widget);

} // namespace hl::test
