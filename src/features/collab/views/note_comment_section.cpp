/*
 * Shows the comment thread of a note and sends, answers and deletes comments through the section's
 * view model. Reports from the comment stream and from the watched author profiles lead to
 * render(), which builds the rows anew from the providers' current values; sending and deleting
 * therefore never touch the rows themselves. Unsent text is stored in the view model under the
 * viewer's id with every change of the field. Sending and deleting are coroutines that this widget
 * may not outlive, so they check a QPointer to it after a wait before they use its members.
 */
#include "features/collab/views/note_comment_section.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/collab/view_models/comment_thread.h"
#include "features/collab/view_models/note_comment_section_view_model.h"
#include "features/collab/views/comment_thread_view.h"
#include "features/collab/views/note_comment_item.h"
#include "features/notes/view_models/note_comment_notifier.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace hl {

namespace {

// Stands in for a name whose profile has no value. In a reply it also becomes part of the text
// that is sent, as "@" and this name.
const QString unknownName = QStringLiteral("알 수 없음");

} // namespace

const QString NoteCommentSection::sendFailedText =
    QStringLiteral("댓글을 보내지 못했습니다. 입력한 내용은 그대로 있으니 잠시 후 다시 보내 주세요.");
const QString NoteCommentSection::mentionFailedText =
    QStringLiteral("답글은 등록되었지만 답글 알림을 보내지 못했습니다.");

NoteCommentSection::NoteCommentSection(ProviderContainer &providers, QString noteOwnerId, QString noteId,
                                       QString currentUserId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_noteOwnerId(std::move(noteOwnerId))
    , m_noteId(std::move(noteId))
    , m_currentUserId(std::move(currentUserId))
{
    setObjectName(QStringLiteral("noteCommentSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_loading = new CustomLoadingIndicator(this);
    layout->addWidget(m_loading, 1);
    m_error = new QLabel(QStringLiteral("댓글을 불러오는 중 오류가 발생했습니다."), this);
    m_error->setObjectName(QStringLiteral("commentsError"));
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error, 1);
    m_scroll = new CommentThreadView(this);
    m_scroll->setObjectName(QStringLiteral("commentThread"));
    layout->addWidget(m_scroll, 1);
    connect(m_scroll, &CommentThreadView::replyRequested, this, &NoteCommentSection::_startReplying);
    connect(m_scroll, &CommentThreadView::deleteRequested, this, [this](const QString &id) {
        spawn(this, _deleteComment(id), QStringLiteral("Error deleting comment: "));
    });

    m_inputRow = new QWidget(this);
    auto *inputLayout = new QHBoxLayout(m_inputRow);
    inputLayout->setContentsMargins(8, 8, 8, 8);
    m_replyChip = new QLabel(m_inputRow);
    m_replyChip->setObjectName(QStringLiteral("replyChip"));
    m_replyChip->setTextFormat(Qt::PlainText);
    m_replyChip->setStyleSheet(
        theme::styleSheet(QStringLiteral("background:%1; color:%2; border-radius:8px; padding:1px 6px;"),
                          {theme::accentTint, theme::accentStrong}));
    m_replyChip->hide();
    inputLayout->addWidget(m_replyChip, 0, Qt::AlignTop);
    m_input = new QPlainTextEdit(m_inputRow);
    m_input->setObjectName(QStringLiteral("commentInput"));
    m_input->setPlaceholderText(QStringLiteral("메시지를 입력하세요"));
    // The filter sees Enter before the field does, which would otherwise insert a line break.
    m_input->installEventFilter(this);
    inputLayout->addWidget(m_input, 1);
    m_send = new QToolButton(m_inputRow);
    m_send->setObjectName(QStringLiteral("sendCommentButton"));
    m_send->setText(QStringLiteral("➤"));
    m_send->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1;"), {theme::link}));
    m_send->setAutoRaise(true);
    m_send->hide();
    inputLayout->addWidget(m_send, 0, Qt::AlignBottom);
    layout->addWidget(m_inputRow);

    // Runs for changes made by code as well: restoring the draft below shows the send button and
    // fits the height, and clearing the field after a send also empties the stored draft. The
    // connection must therefore be made before the draft is restored.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_send->setVisible(!m_input->toPlainText().isEmpty());
        fitInput();
        m_providers.notifier(noteCommentSectionProvider(m_noteId))
            ->setDraft(m_currentUserId, m_input->toPlainText());
    });
    connect(m_send, &QToolButton::clicked, this,
            [this] { spawn(this, _addComment(), QStringLiteral("Error adding comment: ")); });
    // The field is still empty and has reported no change, so its first height is set here.
    fitInput();

    // The viewer may have no comment in the thread, yet _addComment needs their name for the
    // notice to a parent's author. Watching starts after the widgets are built, because a report
    // calls render(), which uses them.
    watchAuthor(m_currentUserId);
    m_comments = m_providers.watch(noteCommentStreamProvider(m_noteId), [this] { render(); });
    // Keeps the section's writer for as long as the section is shown.
    m_writer = m_providers.watch(noteCommentSectionProvider(m_noteId), [] {});
    // What was typed here before the dialog last closed, and not sent.
    const QString draft = m_providers.notifier(noteCommentSectionProvider(m_noteId))->draft(m_currentUserId);
    // setPlainText leaves the cursor at the start; it is moved so that typing goes on after the
    // draft.
    if (!draft.isEmpty()) {
        m_input->setPlainText(draft);
        m_input->moveCursor(QTextCursor::End);
    }
    render();
}

NoteCommentSection::~NoteCommentSection()
{
    // The field goes after this section's members: nothing it says then may reach the draft.
    m_input->disconnect(this);
}

qsizetype NoteCommentSection::commentCount() const
{
    return m_scroll->rowCount();
}

void NoteCommentSection::fitInput()
{
    // One to five lines tall; beyond that the text scrolls.
    const int blocks = int(m_input->document()->blockCount());
    // An empty document still has one block. 3 blocks give 3 lines without a scroll bar, 8 blocks
    // give 5 lines with one.
    const int lines = std::clamp(blocks, 1, 5);
    m_input->setVerticalScrollBarPolicy(blocks > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Adds to the lines the document margin and the frame, each above and below, and 4 pixels to
    // spare. With 3 lines, a line spacing of 16, a margin of 4 and a frame of 1 this is 48 + 8 + 2
    // + 4 = 62.
    const QFontMetrics metrics(m_input->font());
    m_input->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(m_input->document()->documentMargin()) +
                            2 * m_input->frameWidth() + 4);
}

bool NoteCommentSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter send, and returning true keeps the key from the field.
        // With Shift held the event passes on and makes a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            spawn(this, _addComment(), QStringLiteral("Error adding comment: "));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoteCommentSection::watchAuthor(const QString &userId)
{
    // Marked before watching: a watch may report at once, and that report renders again.
    const auto [entry, added] = m_authors.try_emplace(userId);
    // renderThread calls this for each comment on every render, so a known author must not be
    // watched again: a report made at once would render, watch and report without end. Such a
    // nested render may also add other authors before the subscription is assigned; a std::map
    // keeps the iterator valid through that.
    if (added)
        entry->second = m_providers.watch(userProfileProvider(userId), [this] { render(); });
}

// None as long as the profile has no value. A comment line then shows its loading indicator, while
// replies and sender names fall back to unknownName.
std::optional<QString> NoteCommentSection::userName(const QString &userId) const
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(userId));
    if (!profile.hasValue())
        return std::nullopt;
    return profile.value().userName;
}

void NoteCommentSection::render()
{
    const AsyncValue<QList<NoteCommentModel>> state = m_providers.read(noteCommentStreamProvider(m_noteId));
    // A state can hold a value and an error together, and the error wins. Exactly one of the
    // indicator, the error text and the thread is visible after this, and the input row goes with
    // the thread.
    const bool ready = state.hasValue() && !state.hasError();
    m_loading->setVisible(!ready && !state.hasError());
    m_error->setVisible(state.hasError());
    m_scroll->setVisible(ready);
    m_inputRow->setVisible(ready);
    if (state.hasError()) {
        printWarning(QStringLiteral("Error in noteCommentProvider: ") + errorText(state.error()));
        return;
    }
    if (!ready) {
        printLine(QStringLiteral("Loading Comments for notes : ") + m_noteId);
        return;
    }
    renderThread(state.value());
}

void NoteCommentSection::renderThread(const QList<NoteCommentModel> &comments)
{
    QList<CommentThreadView::Row> rows;
    for (const ThreadedComment &entry : commentThread(comments)) {
        const NoteCommentModel &comment = entry.comment;
        // Watched before the name is read, so that a profile arriving later renders the thread
        // again with the name in place.
        watchAuthor(comment.creatorId);
        // Any depth above 0 counts as a reply, so an answer to an answer is indented no further
        // than a direct one.
        const NoteCommentItem::Look look{
            .authorName = userName(comment.creatorId),
            .byNoteOwner = comment.creatorId == m_noteOwnerId,
            .byViewer = comment.creatorId == m_currentUserId,
            .isReply = entry.depth > 0,
        };
        rows.append(CommentThreadView::Row{comment, look});
    }
    m_scroll->setRows(std::move(rows));
}

void NoteCommentSection::showReplyTarget()
{
    m_replyChip->setVisible(m_replyTarget.has_value());
    if (m_replyTarget)
        m_replyChip->setText(u'@' + m_replyTarget->name);
}

// Keeps the name as it is known now; a profile that loads later does not change the chip or the
// sent text. Picking another comment replaces the target, and a successful send clears it. Text
// already typed stays, with the cursor put at its end.
void NoteCommentSection::_startReplying(const QString &commentId, const QString &authorId)
{
    m_replyTarget = ReplyTarget{commentId, authorId, userName(authorId).value_or(unknownName)};
    showReplyTarget();
    QTextCursor cursor = m_input->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_input->setTextCursor(cursor);
    m_input->setFocus();
}

// Sends the field's text as a new comment, or as a reply when a target is set. Text and target are
// copied first, since the user can go on typing or pick another comment during the wait.
QCoro::Task<void> NoteCommentSection::_addComment()
{
    const QString typed = m_input->toPlainText();
    // Enter comes here even while the send button is disabled, so it is m_sending that keeps the
    // same text from being sent twice.
    if (typed.isEmpty() || m_sending)
        co_return;
    const std::optional<ReplyTarget> target = m_replyTarget;
    QString content = typed;
    if (target) {
        const AsyncValue<QList<NoteCommentModel>> state =
            m_providers.read(noteCommentStreamProvider(m_noteId));
        QList<NoteCommentModel> comments;
        if (state.hasValue())
            comments = state.value();
        // The parent may have been deleted while the reply was being written. Nothing is sent
        // then, and text and target stay. A stream without a value leaves the list empty and ends
        // the same way.
        const bool found =
            std::any_of(comments.cbegin(), comments.cend(),
                        [&](const NoteCommentModel &comment) { return comment.id == target->commentId; });
        if (!found) {
            printWarning(QStringLiteral("부모 댓글을 찾을 수 없습니다."));
            showNotice(this, Notice::failure(QStringLiteral("부모 댓글을 찾을 수 없습니다.")));
            co_return;
        }
        // With the target "Kim", "hello" is sent as "@Kim hello", the form that the comment line
        // splits into chip and text.
        content = u'@' + target->name + u' ' + typed;
    }

    std::optional<QString> parentId;
    if (target)
        parentId = target->commentId;
    const QString senderName = userName(m_currentUserId).value_or(unknownName);
    const QPointer<NoteCommentSection> self(this);
    QPointer<NoteCommentSectionViewModel> model = m_providers.notifier(noteCommentSectionProvider(m_noteId));
    m_sending = true;
    m_send->setEnabled(false);
    std::exception_ptr failure;
    try {
        co_await model->sendComment(content, m_currentUserId, parentId);
    } catch (...) {
        // Kept rather than handled here, so that success and failure both pass the check for a
        // closed section before a member is used.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_sending = false;
    m_send->setEnabled(true);
    if (failure) {
        // The text stays in the field for another try; the view model logged the detail.
        showNotice(this, Notice::failure(sendFailedText));
        co_return;
    }
    // Text changed during the wait is not what was sent, so it stays in the field.
    if (m_input->toPlainText() == typed)
        m_input->clear();
    m_replyTarget.reset();
    showReplyTarget();
    // A top comment has no parent author to tell, and the view model may have gone during the
    // wait.
    if (!target || !model)
        co_return;

    // The reply is stored; telling its parent's author is a step of its own, whose failure is said
    // without sending the reply again.
    try {
        co_await model->mentionReply(target->commentId, target->authorId, m_currentUserId, senderName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printWarning(QStringLiteral("Error notifying the reply's parent author: ") + errorText(failure));
        // The section may have closed during this second wait; the log line needs no widget, the
        // notice does.
        if (self)
            showNotice(this, Notice::failure(mentionFailedText));
    }
}

// The id is taken by value because it is used after the dialog's wait, when a reference to the
// signal's argument could be dangling.
QCoro::Task<void> NoteCommentSection::_deleteComment(QString commentId)
{
    const AsyncValue<QList<NoteCommentModel>> state = m_providers.read(noteCommentStreamProvider(m_noteId));
    if (!state.hasValue())
        co_return;
    // Chosen from the thread as it stands before the dialog opens, to warn the user when replies
    // will go too.
    const QString body = hasReplies(state.value(), commentId)
                             ? QStringLiteral("내 댓글 및 답글도 삭제됩니다.")
                             : QStringLiteral("댓글이 삭제됩니다.");
    const QPointer<NoteCommentSection> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::ask(this, QStringLiteral("댓글 삭제"), body);
    if (!self || !confirmed)
        co_return;
    QPointer<NoteCommentSectionViewModel> model = m_providers.notifier(noteCommentSectionProvider(m_noteId));
    std::exception_ptr failure;
    try {
        co_await model->deleteComment(commentId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check below, so a failure is recorded even when the section has closed
    // meanwhile.
    if (failure)
        printWarning(QStringLiteral("Error deleting comment: ") + errorText(failure));
    if (!self)
        co_return;
    if (failure)
        showNotice(this, Notice::failure(QStringLiteral("댓글 삭제 중 오류가 발생했습니다.")));
    else
        showMessageBar(this, QStringLiteral("댓글이 삭제되었습니다."));
}

} // namespace hl

#include "moc_note_comment_section.cpp"
