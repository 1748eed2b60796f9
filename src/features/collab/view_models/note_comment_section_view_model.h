#pragma once

#include "base/async/exit_saves.h"
#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

// What the comment section of one note does: send a comment or a reply (telling the replied-to
// author), and delete a comment with its whole thread. Failures are thrown and kept as the state's
// error, so the section can say so; none is reported as success.
class NoteCommentSectionViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    // The reply sentence the receiver reads: "<name> 님이 회원님의 댓글에 답글을 달았습니다."
    static QString replyMentionText(const QString &senderName);

    explicit NoteCommentSectionViewModel(QString noteId);

    // Adds `content` by `userId`, answering `parentId` when given.
    QCoro::Task<void> sendComment(QString content, QString userId, std::optional<QString> parentId);
    // Tells the author of the comment `parentId` (`parentAuthorId`) that `userId`, named `senderName`,
    // answered it.
    QCoro::Task<void> mentionReply(QString parentId, QString parentAuthorId, QString userId,
                                   QString senderName);
    // Deletes the comment; the database takes its replies, and theirs, with it.
    QCoro::Task<void> deleteComment(QString commentId);

    // The comment `userId` typed and has not sent, kept while the app runs: closing the dialog loses
    // nothing, and quitting with one asks first. Empty for anyone else.
    QString draft(const QString &userId) const;
    void setDraft(const QString &userId, const QString &text);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QString m_noteId;
    QString m_draftUserId;
    QString m_draft;
    std::optional<ExitSaves::Registration> m_draftExit;
};

// Keyed by note id.
extern const NotifierProviderFamily<NoteCommentSectionViewModel, QString> noteCommentSectionProvider;

} // namespace hl
