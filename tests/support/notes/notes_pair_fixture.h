#pragma once

#include "support/notes/notes_user.h"

#include <QJsonArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl::test {

// Two users of the local backend, "alice", who writes and publishes notes, and "bob", who reads, forks
// and answers them, each with a window of the given size for widgets built with that user's providers.
class NotesPairFixture
{
public:
    explicit NotesPairFixture(QSize windowSize);
    ~NotesPairFixture();

    NotesPairFixture(const NotesPairFixture &) = delete;
    NotesPairFixture &operator=(const NotesPairFixture &) = delete;

    NotesUser &alice() { return *m_alice; }
    NotesUser &bob() { return *m_bob; }
    QWidget &aliceWindow() { return *m_aliceWindow; }
    QWidget &bobWindow() { return *m_bobWindow; }

    // A note of alice's, created at a fixed time, forkable exactly when shared; its id.
    QString insertAliceNote(const QString &title, const QJsonArray &content, bool shared);

private:
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<QWidget> m_aliceWindow;
    std::unique_ptr<QWidget> m_bobWindow;
};

// A document of one text operation per line.
QJsonArray linesDocument(const QStringList &lines);
// The text of the message bar shown in the window of `widget`, once there is one.
QString shownMessageBar(QWidget &widget);

} // namespace hl::test
