#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/board/models/board_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace hl {

// Writes board posts and likes. Loading while a write runs; a failure becomes the state's error and
// is thrown to the caller.
class BoardViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    // Writes the post. Each image of its body whose source is one of `localFiles` (pictures the user
    // picked or dropped) is uploaded first and takes its own address; an image that is neither uploaded
    // nor drawable is left out. Nothing is written when an upload fails.
    QCoro::Task<void> insertBoardData(BoardModel post, QSet<QString> localFiles = {});
    QCoro::Task<void> updateBoard(BoardModel post, QSet<QString> localFiles = {});
    // Likes the post as the signed-in user, or takes the like back.
    QCoro::Task<void> toggleLike(QString postId);
    // Leaves the state alone; the live lists drop the post. Failures are thrown.
    QCoro::Task<void> deleteBoard(QString postId, QString userId);
    // The post, or none when there is no such post; a failed read is thrown.
    QCoro::Task<std::optional<BoardModel>> getBoardById(QString postId);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QCoro::Task<void> write(BoardModel post, QSet<QString> localFiles, bool update);
};

extern const NotifierProvider<BoardViewModel> boardProvider;

// Every post, newest first.
extern const StreamProvider<QList<BoardModel>> boardStreamProvider;
// Every post, most liked first.
extern const StreamProvider<QList<BoardModel>> boardOrderLikeCountStreamProvider;
// The signed-in user's posts, newest first.
extern const StreamProvider<QList<BoardModel>> boardCurrentUserDataStreamProvider;
// The ids of the posts a user likes.
extern const StreamProviderFamily<QSet<QString>, QString> boardLikeStreamProvider;

} // namespace hl
