/*
 * Draws a post's comment thread on one of three stacked pages and acts on clicks in its rows. Two
 * watches, on the comments and on the viewer's likes, both lead to render(), which reads the
 * providers afresh and picks the page. A click arrives in onPartClicked, which starts the like or
 * delete coroutine or passes a reply on as a signal. The coroutines change data through the
 * comment notifier, and m_likedNow stands in for the stored likes until the like stream catches
 * up.
 */
#include "features/board/views/comment_list_only.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/board/models/comment_thread.h"
#include "features/board/view_models/comment_view_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/comment_delegate.h"
#include "features/board/views/comment_thread_model.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

// The values are indexes into m_pages, so they must follow the order of the addWidget calls in the
// constructor: the indicator is 0, the label 1 and the list 2.
enum ListPage { LoadingPage, MessagePage, ThreadPage };

const QString noComments = QStringLiteral("댓글이 없습니다.\n첫 번째 댓글을 작성해보세요!");

} // namespace

CommentListOnly::CommentListOnly(ProviderContainer &providers, std::optional<QString> postAuthorId,
                                 QString postId, QString viewerId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_postAuthorId(std::move(postAuthorId))
    , m_postId(std::move(postId))
    , m_viewerId(std::move(viewerId))
    , m_pages(new QStackedWidget)
    , m_message(new QLabel(noComments))
    , m_model(new CommentThreadModel(providers, this))
    , m_list(new RowView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_message->setObjectName(QStringLiteral("commentsMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    QFont font = m_message->font();
    font.setPixelSize(16);
    m_message->setFont(font);
    QPalette grey = m_message->palette();
    grey.setColor(QPalette::WindowText, theme::grey);
    m_message->setPalette(grey);

    m_list->setObjectName(QStringLiteral("commentThread"));
    m_list->setItemDelegate(new CommentDelegate(m_list));
    m_list->setModel(m_model);
    // Rows are as tall as their text, so they are laid out again when the width changes.
    m_list->setResizeMode(QListView::Adjust);
    // One comment can be taller than the view; scrolling by whole items would jump over parts of
    // it.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_list, &RowView::partClicked, this, &CommentListOnly::onPartClicked);

    m_pages->addWidget(new CustomLoadingIndicator);
    m_pages->addWidget(m_message);
    m_pages->addWidget(m_list);

    m_commentsWatch = providers.watch(commentStreamProvider(m_postId), [this] { render(); });
    // A new like list ends the local overlay. It has to be dropped before render(), which prefers
    // m_likedNow over the stored likes.
    m_likesWatch = providers.watch(commentLikeStreamProvider({m_viewerId, m_postId}), [this] {
        m_likedNow.reset();
        render();
    });
    render();
}

// The error is tested before the value, so a failed read shows its reason even if a value is held
// as well. Every path that leaves early has chosen its page first.
void CommentListOnly::render()
{
    const AsyncValue<QList<CommentModel>> comments = m_providers.read(commentStreamProvider(m_postId));
    if (comments.hasError()) {
        printWarning(QStringLiteral("Error in Comment Section ") + comments.errorText());
        m_message->setText(QStringLiteral("댓글을 불러오지 못했습니다.\n") + comments.errorText());
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    if (!comments.hasValue()) {
        m_pages->setCurrentIndex(LoadingPage);
        return;
    }
    const QList<ThreadLine> lines = threadLines(comments.value());
    // The old rows are dropped so the model does not keep a thread that is gone. The text is set
    // again because an earlier error may have replaced it in the same label.
    if (lines.isEmpty()) {
        m_model->setRows({});
        m_message->setText(noComments);
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    // While the like list is loading or could not be read, the set is empty and the hearts are
    // drawn as not liked; the thread does not wait for it.
    const QSet<QString> liked =
        m_likedNow.value_or(m_providers.read(commentLikeStreamProvider({m_viewerId, m_postId}))
                                .valueOrNull()
                                .value_or(QSet<QString>()));
    QList<CommentRow> rows;
    rows.reserve(lines.size());
    for (const ThreadLine &line : lines)
        rows.append(CommentRow::of(*line.comment, line.depth, m_postAuthorId, liked));
    m_model->setRows(std::move(rows));
    m_pages->setCurrentIndex(ThreadPage);
}

// The id is taken from the index at once and handed on by value, because the coroutines go on
// after this call, when the row may have moved or gone.
void CommentListOnly::onPartClicked(const QModelIndex &index, int part)
{
    const QString commentId = index.data(CommentThreadModel::IdRole).toString();
    switch (part) {
    case CommentDelegate::LikeButton:
        spawn(this, _toggleLike(commentId), QStringLiteral("Error toggling comment like: "),
              BoardDetailScreen::likeFailedLead);
        break;
    case CommentDelegate::DeleteButton:
        spawn(this, _deleteComment(commentId), QStringLiteral("Error deleting comment: "));
        break;
    case CommentDelegate::ReplyButton:
        Q_EMIT replyRequested(commentId, m_model->displayName(index.row()));
        break;
    default:
        break;
    }
}

// Flips the heart at once and stores the change afterwards. With {a, b} liked, a click on b shows
// {a} and a click on c shows {a, b, c}. After success the overlay stays until the like stream
// reports, so the heart does not flick back in between.
QCoro::Task<void> CommentListOnly::_toggleLike(QString commentId)
{
    QPointer<CommentListOnly> self(this);
    // Starting from the overlay keeps an earlier flip that the like stream has not reported yet.
    QSet<QString> liked =
        m_likedNow.value_or(m_providers.read(commentLikeStreamProvider({m_viewerId, m_postId}))
                                .valueOrNull()
                                .value_or(QSet<QString>()));
    // remove() returns false when the id was not in the set, which is the case where the click
    // means a like.
    if (!liked.remove(commentId))
        liked.insert(commentId);
    m_likedNow = liked;
    render();
    try {
        co_await m_providers.notifier(commentProvider(m_postId))->toggleLike(commentId);
    } catch (...) {
        // The heart shows what is stored again.
        if (self) {
            m_likedNow.reset();
            render();
        }
        // Passed on so that spawn(), which was given the lead text for a failed like, receives the
        // failure.
        throw;
    }
}

// Asks first, then deletes. The rows are not changed here; they follow when the comment stream
// delivers the new list.
QCoro::Task<void> CommentListOnly::_deleteComment(QString commentId)
{
    QPointer<CommentListOnly> self(this);
    const std::optional<QList<CommentModel>> comments =
        m_providers.read(commentStreamProvider(m_postId)).valueOrNull();
    if (!comments)
        co_return;
    // The wording is chosen from the comments held at the time of the click, before the dialog
    // opens.
    const QString body = hasReplies(*comments, commentId) ? QStringLiteral("내 댓글 및 답글도 삭제됩니다.")
                                                          : QStringLiteral("댓글이 삭제됩니다.");
    const bool confirmed = co_await ConfirmDeleteDialog::ask(this, QStringLiteral("댓글 삭제"), body);
    // The dialog may stay open longer than this widget lives, so a confirmed answer counts only if
    // the widget is still there.
    if (!confirmed || !self)
        co_return;
    try {
        co_await m_providers.notifier(commentProvider(m_postId))->deleteComment(commentId);
    } catch (...) {
        // Without the widget there is nothing to show the message bar on, so the error goes to the
        // caller. Otherwise it is logged and shown here and ends here, which keeps it from being
        // reported twice.
        if (!self)
            throw;
        printWarning(QStringLiteral("Error deleting comment: ") + errorText(std::current_exception()));
        showMessageBar(this, QStringLiteral("댓글 삭제 중 오류가 발생했습니다."), {.severity = Severity::Failure});
        co_return;
    }
}

} // namespace hl

#include "moc_comment_list_only.cpp"
