/*
 * Writes posts and comments as a given test user through the app's own repository and view model.
 * Each write is waited for, and the id of the new row is then looked up by SQL, since the awaited
 * call's result isn't used.
 */
#include "support/board/board_writes.h"

#include "features/board/repo/board_repository.h"
#include "features/board/view_models/comment_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/board/board_user.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace hl::test {

BoardModel draftPost(const BoardUser &author, const QString &title, bool anonymous)
{
    // Taken once so that both timestamps of the draft are equal.
    const QDateTime now = QDateTime::currentDateTime();
    return BoardModel{
        .id = std::nullopt,
        .title = title,
        .boardName = tabs.at(2),
        .content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("body\n")}}},
        .creatorId = author.id(),
        .isAnonymous = anonymous,
        .anonymousName = anonymous ? std::optional<QString>(QStringLiteral("ghost")) : std::nullopt,
        .createdAt = now,
        .updatedAt = now,
    };
}

QString postAs(BoardUser &author, const QString &title, bool anonymous)
{
    hl::test::waitFor(
        author.providers().read(boardRepo)->insertBoardData(draftPost(author, title, anonymous)));
    // The row is found by title and author, so each author needs a distinct title per post for the
    // id to be unambiguous.
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select id from public.boards where title = $1 and creator_id = $2"),
        {title, author.id()});
}

QString commentAs(BoardUser &author, const QString &postId, const QString &text, bool anonymous,
                  const std::optional<QString> &parentId)
{
    hl::test::waitFor(author.providers()
                          .notifier(commentProvider(postId))
                          ->addComment(text, author.id(), anonymous, QStringLiteral("ghost"), parentId));
    // The match is on text and post, not on the author: give each comment under a post its own
    // text.
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select id from public.comments where content = $1 and board_id = $2"),
        {text, postId});
}

} // namespace hl::test
