/*
 * Runs the comment actions of one note as coroutines and turns failures that the comment notifier
 * keeps to itself into exceptions. Sending and deleting take the same path: copy the notifier's
 * state, await its call, compare the state afterwards with the copy, and throw a new error inside
 * the task handed to track(). mentionReply() is a step of its own that sendComment() does not
 * start. The draft is plain state beside these tasks, held for one user id at a time.
 */
#include "features/collab/view_models/note_comment_section_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "features/notes/view_models/note_comment_notifier.h"

#include <QPointer>

#include <exception>

namespace hl {

namespace {

// The comment notifier keeps its failures in its state instead of throwing; a call failed when it
// left an error there that was not there before.
std::exception_ptr newError(const AsyncValue<QList<NoteCommentModel>> &before,
                            const AsyncValue<QList<NoteCommentModel>> &after)
{
    // Exception pointers are equal when they hold the same exception object, not the same message.
    // An error left from an earlier call is therefore passed over, while a second failure with
    // identical text still counts as new.
    if (!after.hasError() || (before.hasError() && before.error() == after.error()))
        return nullptr;
    return after.error();
}

} // namespace

QString NoteCommentSectionViewModel::replyMentionText(const QString &senderName)
{
    return senderName + QStringLiteral(" 님이 회원님의 댓글에 답글을 달았습니다.");
}

NoteCommentSectionViewModel::NoteCommentSectionViewModel(QString noteId) : m_noteId(std::move(noteId))
{
}

QCoro::Task<EmptyValue> NoteCommentSectionViewModel::build()
{
    co_return EmptyValue{};
}

QCoro::Task<void> NoteCommentSectionViewModel::sendComment(QString content, QString userId,
                                                           std::optional<QString> parentId)
{
    // The guard is a local of the coroutine, so it is held across the co_await below until the
    // method ends.
    const auto guard = keepAlive();
    QPointer<NoteCommentNotifier> comments = ref().container().notifier(noteCommentProvider(m_noteId));
    // The lambda captures nothing: parameters are copied into the coroutine's frame, whereas
    // captures would stay in the lambda object and dangle if the task outlived it.
    auto work = [](QPointer<NoteCommentNotifier> comments, QString content, QString userId,
                   std::optional<QString> parentId) -> QCoro::Task<void> {
        if (!comments)
            throw AppException(QStringLiteral("The comment list is gone."));
        // Copied before the call, since afterwards an old error could not be told from a new one.
        const AsyncValue<QList<NoteCommentModel>> before = comments->state();
        co_await comments->addComment(content, userId, parentId);
        // The notifier can be destroyed while the call is suspended; the QPointer is then null and
        // its state must not be read.
        if (!comments)
            throw AppException(QStringLiteral("The comment list is gone."));
        if (const std::exception_ptr failure = newError(before, comments->state()))
            std::rethrow_exception(failure);
    };
    QCoro::Task<void> sending = work(comments, content, userId, parentId);
    co_await track(std::move(sending));
}

QCoro::Task<void> NoteCommentSectionViewModel::mentionReply(QString parentId, QString parentAuthorId,
                                                            QString userId, QString senderName)
{
    const auto guard = keepAlive();
    QPointer<MentionViewModel> mentions = ref().container().notifier(mentionProvider);
    auto work = [](QPointer<MentionViewModel> mentions, QString noteId, QString parentId,
                   QString parentAuthorId, QString userId, QString mentionText) -> QCoro::Task<void> {
        if (!mentions)
            throw AppException(QStringLiteral("The mention writer is gone."));
        // The writer's id comes before the receiver's. Both are strings, so the compiler would not
        // notice a swap.
        co_await mentions->createMention(noteId, parentId, mentionText, userId, parentAuthorId);
    };
    const QString mentionText = replyMentionText(senderName);
    QCoro::Task<void> telling = work(mentions, m_noteId, parentId, parentAuthorId, userId, mentionText);
    co_await track(std::move(telling));
}

QString NoteCommentSectionViewModel::draft(const QString &userId) const
{
    return userId == m_draftUserId ? m_draft : QString();
}

void NoteCommentSectionViewModel::setDraft(const QString &userId, const QString &text)
{
    // There is one slot: a draft set for a second user replaces the first user's, whose draft() is
    // then empty.
    m_draftUserId = userId;
    m_draft = text;
    // Blank text is still stored and returned by draft(), but it gives up the exit registration.
    if (text.trimmed().isEmpty()) {
        m_draftExit.reset();
        return;
    }
    // The first non-blank text registers; later keystrokes keep that registration instead of
    // adding another.
    if (m_draftExit)
        return;
    // An unsent comment cannot be stored: quitting goes through the unsaved-work question.
    m_draftExit = ExitSaves::add(ref().container().read(exitSavesProvider),
                                 []() -> QCoro::Task<bool> { co_return false; });
}

QCoro::Task<void> NoteCommentSectionViewModel::deleteComment(QString commentId)
{
    const auto guard = keepAlive();
    QPointer<NoteCommentNotifier> comments = ref().container().notifier(noteCommentProvider(m_noteId));
    auto work = [](QPointer<NoteCommentNotifier> comments, QString commentId) -> QCoro::Task<void> {
        if (!comments)
            throw AppException(QStringLiteral("The comment list is gone."));
        const AsyncValue<QList<NoteCommentModel>> before = comments->state();
        co_await comments->deleteComment(commentId);
        if (!comments)
            throw AppException(QStringLiteral("The comment list is gone."));
        if (const std::exception_ptr failure = newError(before, comments->state()))
            std::rethrow_exception(failure);
    };
    QCoro::Task<void> deleting = work(comments, commentId);
    co_await track(std::move(deleting));
    // Comes after the awaited deletion, so an exception from it skips the invalidation.
    ref().container().invalidate(noteCommentStreamProvider(m_noteId));
}

const NotifierProviderFamily<NoteCommentSectionViewModel, QString> noteCommentSectionProvider;

} // namespace hl

#include "moc_note_comment_section_view_model.cpp"
