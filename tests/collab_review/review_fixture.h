#pragma once

#include "features/notes/models/note_comment_model.h"
#include "support/notes/notes_user.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace hl::test {

// Two users of the local backend: "alice", who publishes notes, and "bob", who reads, forks and
// comments on them; and one window per user whose widgets read that user's providers.
class ReviewFixture
{
public:
    ReviewFixture();
    ~ReviewFixture();

    NotesUser &alice() { return *m_alice; }
    NotesUser &bob() { return *m_bob; }
    QWidget &aliceWindow() { return *m_aliceWindow; }
    QWidget &bobWindow() { return *m_bobWindow; }

    // A shared, forkable note of alice's holding `document`.
    QString publishedNote(const QJsonArray &document);
    // A comment stored as `user` wrote it; its id.
    QString comment(NotesUser &user, const QString &noteId, const QString &content,
                    const std::optional<QString> &parentId = std::nullopt);

private:
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<QWidget> m_aliceWindow;
    std::unique_ptr<QWidget> m_bobWindow;
};

// A document of one text operation per line.
QJsonArray linesDocument(const QStringList &lines);
// The database's count for `query` with the one parameter `value`.
int countOf(const QString &query, const QString &value);
// Answers the delete confirmation that `parent` shows: "삭제" when `confirm`, else "취소". Its body text.
QString answerDeleteConfirmation(QWidget &parent, bool confirm);
// The text of the message bar shown in the window of `widget`, once there is one.
QString messageBarText(QWidget &widget);

} // namespace hl::test
