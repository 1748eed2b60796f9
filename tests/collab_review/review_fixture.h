#pragma once

#include "support/notes/notes_pair_fixture.h"

#include <QJsonArray>
#include <QString>
#include <QWidget>

#include <optional>

namespace hl::test {

// Alice and bob (NotesPairFixture), bob also commenting on alice's notes.
class ReviewFixture : public NotesPairFixture
{
public:
    ReviewFixture();

    // A shared, forkable note of alice's holding `document`.
    QString publishedNote(const QJsonArray &document);
    // A comment stored as `user` wrote it; its id.
    QString comment(NotesUser &user, const QString &noteId, const QString &content,
                    const std::optional<QString> &parentId = std::nullopt);
};

// The database's count for `query` with the one parameter `value`.
int countOf(const QString &query, const QString &value);
// Answers the delete confirmation that `parent` shows: "삭제" when `confirm`, else "취소". Its body text.
QString answerDeleteConfirmation(QWidget &parent, bool confirm);

} // namespace hl::test
