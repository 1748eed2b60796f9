/*
 * Takes a comment or a reply for one post and sends it as one viewer. The field's send request and
 * the button both start _addComment(), which locks the field, waits for the backend, then clears
 * the text or shows the failure below it. setReplyTarget() decides beforehand whether the text
 * goes out as a reply. A stored reply ends in replyComplete, and one that isn't anonymous first
 * starts notifyRepliedAuthor() as a task of its own.
 */
#include "features/board/views/comment_input_only.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/board/models/post_gone_error.h"
#include "features/board/view_models/comment_view_model.h"
#include "features/board/views/comment_text_field.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace hl {

CommentInputOnly::CommentInputOnly(ProviderContainer &providers, QString postId, QString viewerId,
                                   bool isAnonymous, std::optional<QString> alias, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_postId(std::move(postId))
    , m_viewerId(std::move(viewerId))
    , m_isAnonymous(isAnonymous)
    , m_alias(std::move(alias))
    , m_chip(new QLabel)
    , m_field(new CommentTextField)
    , m_send(new QToolButton)
    , m_failure(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    column->addLayout(row);
    column->addWidget(m_failure);

    m_chip->setObjectName(QStringLiteral("commentReplyChip"));
    QPalette chip = m_chip->palette();
    chip.setColor(QPalette::WindowText, theme::link);
    chip.setColor(QPalette::Window, theme::accentTint);
    m_chip->setPalette(chip);
    m_chip->setAutoFillBackground(true);
    m_chip->setContentsMargins(6, 2, 6, 2);
    m_chip->hide();
    row->addWidget(m_chip, 0, Qt::AlignTop);

    m_field->setObjectName(QStringLiteral("commentField"));
    m_field->setPlaceholderText(QStringLiteral("메시지를 입력하세요"));
    row->addWidget(m_field, 1);

    m_send->setObjectName(QStringLiteral("commentSend"));
    m_send->setText(QStringLiteral("➤"));
    m_send->setToolTip(QStringLiteral("보내기"));
    m_send->setAutoRaise(true);
    m_send->hide();
    row->addWidget(m_send, 0, Qt::AlignBottom);

    m_failure->setObjectName(QStringLiteral("commentFailure"));
    m_failure->setWordWrap(true);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, theme::dangerText);
    m_failure->setPalette(red);
    m_failure->hide();

    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_send->setVisible(!m_field->document()->isEmpty()); });
    const auto send = [this] {
        spawn(this, _addComment(), QStringLiteral("Error adding comment: "));
    };
    connect(m_field, &CommentTextField::sendRequested, this, send);
    connect(m_send, &QToolButton::clicked, this, send);
}

void CommentInputOnly::setReplyTarget(const std::optional<QString> &commentId, const QString &displayName)
{
    // Compared before m_replyId is overwritten: a repeated call with the same target refreshes the
    // name but doesn't pull the focus back to the field.
    const bool changed = commentId != m_replyId;
    m_replyId = commentId;
    m_replyName = commentId ? displayName : QString();
    m_chip->setText(u'@' + m_replyName);
    m_chip->setVisible(commentId.has_value());
    if (commentId && changed) {
        // After the dialog has drawn the chip.
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }
}

void CommentInputOnly::showPostGone()
{
    showFailure(PostGoneError::commentRefusedText);
}

// The read-only flag doubles as the mark of a send in progress: _addComment() tests it, so a
// second request during the wait does nothing.
void CommentInputOnly::showSending(bool sending)
{
    m_field->setReadOnly(sending);
    m_send->setEnabled(!sending);
}

// Empty text hides the label, which is how a new attempt wipes the previous failure.
void CommentInputOnly::showFailure(const QString &text)
{
    m_failure->setText(text);
    m_failure->setVisible(!text.isEmpty());
}

const QString CommentInputOnly::sendFailedText =
    QStringLiteral("댓글을 보내지 못했습니다. 다시 시도해 주세요.");
const QString CommentInputOnly::mentionFailedLead = QStringLiteral("답글 알림을 보내지 못했습니다.");

QCoro::Task<void> CommentInputOnly::_addComment()
{
    QPointer<CommentInputOnly> self(this);
    const QString text = m_field->toPlainText();
    if (text.isEmpty() || m_field->isReadOnly())
        co_return;
    // Copied before the wait, because setReplyTarget() may change the target while the comment is
    // under way; the steps after the wait must use the one that was sent.
    const std::optional<QString> replyId = m_replyId;
    // The chip is not part of the field's text, so its name is put in front here: the reply
    // "hello" to guest goes out as "@guest hello".
    const QString content = replyId ? u'@' + m_replyName + u' ' + text : text;
    showSending(true);
    showFailure(QString());
    std::optional<PostGoneError> postGone;
    try {
        co_await m_providers.notifier(commentProvider(m_postId))
            ->addComment(content, m_viewerId, m_isAnonymous, m_alias, replyId);
    } catch (const PostGoneError &gone) {
        postGone = gone;
    } catch (...) {
        // The widget may be destroyed during the wait, so self is checked before a member is
        // touched. Without a field to show the error beside, it is passed on to the caller.
        if (!self)
            throw;
        // Told beside the field, so the page's bar stays free.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Error adding comment: ") + errorText(failure));
        showSending(false);
        showFailure(failureShownText(sendFailedText, failure));
        co_return;
    }
    if (postGone) {
        // Said in the board's words; what the backend answered is for the log.
        qCWarning(logArea()).noquote() << QStringLiteral("Error adding comment: ") + postGone->detail();
        // The log line above doesn't need the widget and is written even when it is gone.
        if (self) {
            showSending(false);
            showFailure(postGone->message());
        }
        co_return;
    }
    if (!self)
        co_return;
    showSending(false);
    // Reached only on success, so a comment that failed stays in the field for another try.
    // Clearing also fires textChanged, which hides the send button again.
    m_field->clear();
    if (!replyId)
        co_return;
    // A failed notice can't turn a stored comment into a failed one this way, and replyComplete
    // doesn't wait for the notice.
    if (!m_isAnonymous)
        spawn(this, notifyRepliedAuthor(*replyId), QStringLiteral("Error creating mention: "),
              mentionFailedLead);
    Q_EMIT replyComplete();
}

// The author of the answered comment learns of the reply. An anonymous reply sends no notice, since
// the notice names its sender. The author of someone else's anonymous comment is not known here: the
// backend addresses that notice itself, and the sender cannot read back whom it reached.
QCoro::Task<void> CommentInputOnly::notifyRepliedAuthor(QString repliedId)
{
    // Nothing of this line is touched after the wait: the dialog may close meanwhile.
    ProviderContainer &providers = m_providers;
    // The copies live in the coroutine's own frame and so last when the members are gone.
    const QString postId = m_postId;
    const QString viewerId = m_viewerId;
    const std::optional<QString> alias = m_alias;
    const std::optional<QList<CommentModel>> comments =
        providers.read(commentStreamProvider(postId)).valueOrNull();
    if (!comments)
        co_return;
    // An answered comment that is no longer in the list gets no notice; the reply itself has
    // already been stored.
    const auto replied = std::find_if(comments->cbegin(), comments->cend(),
                                      [&](const CommentModel &comment) { return comment.id == repliedId; });
    if (replied == comments->cend())
        co_return;
    // The backend puts the comment's author in place of a receiver it is not told.
    const QString receiverId = replied->creatorId.value_or(viewerId);
    // Nor the container the dialog lent, which may go with it: the mention goes out while its notifier
    // is there.
    const QPointer<MentionViewModel> mentions(providers.notifier(mentionProvider));
    const UserProfileModel viewer = co_await providers.future(usersProvider(viewerId));
    // The profile may arrive after the notifier is gone; the notice is then dropped without an
    // error.
    if (!mentions)
        co_return;
    const QString content =
        u'\'' + viewer.userName + QStringLiteral("'님이 회원님의 댓글에 답글을 달았습니다.");
    co_await mentions->createMention(postId, repliedId, content, viewerId, receiverId, false, alias);
}

} // namespace hl

#include "moc_comment_input_only.cpp"
