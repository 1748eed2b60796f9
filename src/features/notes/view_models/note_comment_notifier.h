#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/notes/models/note_comment_model.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class RealtimeStream;
class SupabaseClient;
} // namespace hl::backend

namespace hl {

// The comments of one note, newest first, kept live for as long as the notifier lives, and the
// operations that add and delete them. The list changes only through the live query: a failed
// operation shows its error until the next list arrives, and never throws.
class NoteCommentNotifier : public AsyncNotifier<QList<NoteCommentModel>>
{
    Q_OBJECT
public:
    explicit NoteCommentNotifier(QString noteId);
    ~NoteCommentNotifier() override;

    // A comment by `userId`, stamped now, never anonymous; `parentId` names the comment answered.
    QCoro::Task<void> addComment(QString content, QString userId, std::optional<QString> parentId);
    // Exactly the one row; its replies are the caller's concern.
    QCoro::Task<void> deleteComment(QString commentId);

protected:
    QCoro::Task<QList<NoteCommentModel>> build() override;

private:
    void _init();
    void showRows(const QJsonArray &rows);
    backend::SupabaseClient &client();

    QString m_noteId;
    QPointer<backend::SupabaseClient> m_client;
    std::unique_ptr<backend::RealtimeStream> _commentStream;
};

// Keyed by note id: the note's comments, oldest first, live. What the comment section shows.
extern const StreamProviderFamily<QList<NoteCommentModel>, QString> noteCommentStreamProvider;
// Keyed by note id: the NoteCommentNotifier of the note, for adding and deleting.
extern const NotifierProviderFamily<NoteCommentNotifier, QString> noteCommentProvider;

} // namespace hl
