/*
 * Shows one post in a dialog with its comment thread, and keeps the parts that can change up to
 * date while it is open. The constructor builds the widgets first and then subscribes to the
 * author's profile, the viewer's likes and the board's list; each subscription calls one method,
 * which reads the provider afresh and updates its own part. The post itself is a copy taken at
 * opening and is not reloaded. Liking and editing run as coroutines started from button clicks.
 * Once the post is found missing from the list, m_gone stays set and keeps the like button off.
 */
#include "features/board/views/board_detail_screen.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/board/models/board_post_images.h"
#include "features/board/models/time_utils.h"
#include "features/board/view_models/board_clock.h"
#include "features/board/view_models/board_image_origin.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/views/board_glyphs.h"
#include "features/board/views/board_post_dialog.h"
#include "features/board/views/comment_input_only.h"
#include "features/board/views/comment_list_only.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/glyph.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/read_only_note_editor.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace hl {

namespace {

constexpr int bodyMaxHeight = 200;
constexpr int avatarSize = 36;
constexpr int timeRefreshMs = 60 * 1000;

// The grey round avatar with a white person, the same for every author.
QPixmap personAvatar(qreal ratio)
{
    // The pixmap holds real device pixels while the drawing below uses logical ones: at a ratio of
    // 2 it is 72 by 72 pixels, painted as 36 by 36. Without the ratio set on it, the figure would
    // fill only a quarter of it.
    QPixmap pixmap(QSize(avatarSize, avatarSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::grey);
    painter.drawEllipse(QRectF(0, 0, avatarSize, avatarSize));
    painter.setBrush(theme::onTile);
    // The head: 36 * 0.36 = 12.96 from the left and 10.08 wide, so its centre is at 18, the middle
    // of the avatar.
    painter.drawEllipse(QRectF(avatarSize * 0.36, avatarSize * 0.2, avatarSize * 0.28, avatarSize * 0.28));
    // The shoulders are the upper half of an ellipse. Qt counts angles in sixteenths of a degree,
    // anticlockwise from three o'clock, so 180 * 16 spans the half above the flat edge.
    painter.drawChord(QRectF(avatarSize * 0.22, avatarSize * 0.52, avatarSize * 0.56, avatarSize * 0.5), 0,
                      180 * 16);
    return pixmap;
}

QIcon heartIcon(bool filled, qreal ratio)
{
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHeart(painter, QRectF(1, 1, 16, 16), filled);
    return QIcon(pixmap);
}

QLabel *sizedLabel(const QString &text, int pixels, bool bold = false)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

const QString BoardDetailScreen::likeFailedLead = QStringLiteral("좋아요를 반영하지 못했습니다.");
const QString BoardDetailScreen::postDeletedText = QStringLiteral("작성자가 삭제한 게시글입니다.");

BoardDetailScreen::BoardDetailScreen(ProviderContainer &providers, BoardModel post, bool isAnonymous,
                                     std::optional<QString> alias, QWidget *parent)
    : QDialog(parent), m_providers(providers), m_post(std::move(post))
{
    setObjectName(QStringLiteral("BoardDetailScreen"));
    // The outer optional is empty while the auth state has no value, the inner one when it holds
    // no user; both leave the viewer id empty, which turns liking off. It is read once, so the id
    // stays the same for the dialog's life.
    const std::optional<std::optional<backend::User>> auth = providers.read(authStateProvider).valueOrNull();
    m_viewerId = auth && *auth ? (*auth)->id() : QString();
    // Multiplying before dividing keeps the integer arithmetic from losing the fraction: a 1200 by
    // 900 window gives 720 by 720, where 6 / 10 alone would be 0.
    if (const QWidget *top = parent ? parent->window() : nullptr)
        resize(top->width() * 6 / 10, top->height() * 8 / 10);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    m_goneBanner = new QLabel(postDeletedText);
    m_goneBanner->setObjectName(QStringLiteral("postGoneBanner"));
    m_goneBanner->setAlignment(Qt::AlignCenter);
    m_goneBanner->setContentsMargins(8, 6, 8, 6);
    QPalette warning = m_goneBanner->palette();
    warning.setColor(QPalette::WindowText, theme::dangerText);
    warning.setColor(QPalette::Window, theme::accentTint);
    m_goneBanner->setPalette(warning);
    m_goneBanner->setAutoFillBackground(true);
    m_goneBanner->hide();
    column->addWidget(m_goneBanner);
    // This creates the time, author and like widgets, so it has to come before the show methods
    // further down, which use them without a null check.
    column->addWidget(buildPostBlock());
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, theme::divider);
    divider->setPalette(line);
    column->addWidget(divider);

    const QString postId = m_post.id.value_or(QString());
    m_comments = new CommentListOnly(providers, m_post.creatorId, postId, m_viewerId);
    m_input = new CommentInputOnly(providers, postId, m_viewerId, isAnonymous, std::move(alias));
    column->addWidget(m_comments, 1);
    column->addWidget(m_input);
    connect(
        m_comments, &CommentListOnly::replyRequested, m_input,
        [this](const QString &commentId, const QString &name) { m_input->setReplyTarget(commentId, name); });
    connect(m_input, &CommentInputOnly::replyComplete, m_input,
            [this] { m_input->setReplyTarget(std::nullopt, QString()); });

    if (!m_post.isAnonymous && m_post.creatorId)
        m_authorWatch = providers.watch(userProfileProvider(*m_post.creatorId), [this] { showAuthor(); });
    showAuthor();
    if (!m_viewerId.isEmpty())
        m_likesWatch = providers.watch(boardLikeStreamProvider(m_viewerId), [this] { showLike(); });
    showLike();
    // The first list may predate the post: only a change that leaves it out says it was deleted.
    if (m_post.id)
        m_postsWatch = providers.watch(boardStreamProvider, [this] { followPost(); });

    // "방금전" becomes "1분전" while the post stays open: its time is counted again each minute.
    auto *times = new QTimer(this);
    times->setObjectName(QStringLiteral("postTimes"));
    times->setInterval(timeRefreshMs);
    connect(times, &QTimer::timeout, this, &BoardDetailScreen::showTime);
    times->start();
}

QWidget *BoardDetailScreen::buildPostBlock()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("postBlock"));
    QPalette white = block->palette();
    white.setColor(QPalette::Window, theme::pageBackground);
    block->setPalette(white);
    block->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(block);

    auto *header = new QHBoxLayout;
    auto *avatar = new QLabel;
    avatar->setPixmap(personAvatar(devicePixelRatioF()));
    header->addWidget(avatar);
    auto *facts = new QVBoxLayout;
    auto *firstLine = new QHBoxLayout;
    firstLine->addWidget(sizedLabel(m_post.boardName, 14, true));
    firstLine->addSpacing(20);
    m_time = sizedLabel(QString(), 11);
    m_time->setObjectName(QStringLiteral("postTime"));
    showTime();
    firstLine->addWidget(m_time);
    firstLine->addStretch(1);
    facts->addLayout(firstLine);
    m_author = sizedLabel(QString(), 13);
    m_author->setObjectName(QStringLiteral("postAuthor"));
    facts->addWidget(m_author);
    // Shares the place of the author line: showAuthor() shows one and hides the other. It starts
    // hidden, since the anonymous case returns before touching it.
    m_authorLoading = new CustomLoadingIndicator;
    m_authorLoading->setObjectName(QStringLiteral("postAuthorLoading"));
    m_authorLoading->setFixedSize(24, 24);
    m_authorLoading->hide();
    facts->addWidget(m_authorLoading);
    header->addLayout(facts, 1);
    // m_edit stays null for a post that is not marked as the viewer's own, which showPostGone()
    // has to allow for.
    if (m_post.isMine) {
        auto *edit = m_edit = new QToolButton;
        edit->setObjectName(QStringLiteral("postEdit"));
        edit->setIcon(glyphIcon(Glyph::Pencil, theme::text));
        edit->setIconSize(QSize(20, 20));
        edit->setToolTip(QStringLiteral("게시물 편집"));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, [this] {
            spawn(this, _editBoard(), QStringLiteral("Error editing board: "),
                  QStringLiteral("게시글을 수정하지 못했습니다. 다시 시도해 주세요."));
        });
        header->addWidget(edit, 0, Qt::AlignTop);
    }
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("postDetailClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("닫기"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *title = sizedLabel(m_post.title, 24, true);
    title->setObjectName(QStringLiteral("postTitleText"));
    title->setWordWrap(true);
    column->addWidget(title);

    // Only pictures that may be drawn reach the viewer: a path stored in a row is never read.
    richtext::RichTextEditor *body = richtext::readOnlyNoteEditor(
        m_providers, drawableContent(m_post.content, m_providers.read(boardImageOrigin)),
        richtext::mergeViewBuilders(), block);
    body->setObjectName(QStringLiteral("postBodyView"));
    body->setTextInteractionFlags(Qt::NoTextInteraction);
    body->setFrameShape(QFrame::NoFrame);
    // As tall as the post's text up to bodyMaxHeight (a longer body scrolls in its box), so that the
    // comment thread below takes the rest of the dialog.
    const auto fitBody = [body](const QSizeF &size) {
        // With no frame the width adds nothing: a text 120.4 high gives 121, rounded up so the
        // last line is not cut, and one 640 high stops at 200.
        body->setFixedHeight(qMin(bodyMaxHeight, qCeil(size.height()) + 2 * body->frameWidth()));
    };
    // The text wraps anew when the dialog's width changes, so its height has to be followed and
    // not measured once. With body as the context object, the connection ends with it.
    connect(body->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, body,
            fitBody);
    // The signal tells of changes only, so the size the document already has is applied here.
    fitBody(body->document()->size());
    column->addWidget(body);

    auto *actions = new QHBoxLayout;
    m_like = new QToolButton;
    m_like->setObjectName(QStringLiteral("postLike"));
    m_like->setText(QStringLiteral("좋아요"));
    m_like->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_like->setAutoRaise(true);
    connect(m_like, &QToolButton::clicked, this,
            [this] { spawn(this, _toggleLike(), QStringLiteral("Error toggling like: "), likeFailedLead); });
    actions->addWidget(m_like);
    actions->addWidget(sizedLabel(QStringLiteral("↗ 공유하기"), 13));
    actions->addStretch(1);
    column->addLayout(actions);
    return block;
}

void BoardDetailScreen::showTime()
{
    m_time->setText(
        TimeUtils::getDisplayTime(m_post.createdAt, m_post.updatedAt, m_providers.read(boardClock)()));
}

void BoardDetailScreen::showAuthor()
{
    if (m_post.isAnonymous || !m_post.creatorId) {
        m_author->setText(m_post.authorLabel(QString()));
        return;
    }
    const AsyncValue<UserProfileModel> author = m_providers.read(userProfileProvider(*m_post.creatorId));
    // Until a name is there, the line spins: while the profile loads and when it failed.
    const bool named = author.hasValue() && !author.hasError();
    if (author.hasError()) {
        const QString error = errorText(author.error());
        // The watch may call again with the same failure; comparing with the last text logs it
        // once instead of on each call.
        if (error != m_authorError)
            printWarning(QStringLiteral("Error in usersProvider : ") + error);
        m_authorError = error;
    }
    m_author->setText(named ? author.value().userName : QString());
    m_author->setVisible(named);
    m_authorLoading->setVisible(!named);
}

void BoardDetailScreen::showLike()
{
    // No value here means either that there is no viewer or that the likes have not arrived. Both
    // disable the button, so a click cannot toggle a state that is not known yet.
    const std::optional<QSet<QString>> liked =
        m_viewerId.isEmpty() ? std::nullopt
                             : m_providers.read(boardLikeStreamProvider(m_viewerId)).valueOrNull();
    // m_gone counts here too, because the likes watch goes on after the post is gone and would
    // otherwise enable the button again.
    m_like->setEnabled(liked.has_value() && !m_gone);
    m_like->setIcon(heartIcon(liked && liked->contains(m_post.id.value_or(QString())), devicePixelRatioF()));
}

// Leaves the button alone: the heart changes when the likes provider reports a new set and
// showLike() runs. A failure passes to spawn() in the click handler.
QCoro::Task<void> BoardDetailScreen::_toggleLike()
{
    if (!m_post.id || m_viewerId.isEmpty())
        co_return;
    co_await m_providers.notifier(boardProvider)->toggleLike(*m_post.id);
}

QCoro::Task<void> BoardDetailScreen::_editBoard()
{
    // The dialog can be destroyed while the editor is open, so after the wait members may be used
    // only if this pointer still holds.
    QPointer<BoardDetailScreen> self(this);
    auto *editor = new BoardEditDialog(m_providers, m_post, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(editor);
    // m_post still holds the text from before the edit, so the dialog closes instead of showing
    // it.
    if (self && answer == QDialog::Accepted)
        accept();
}

void BoardDetailScreen::followPost()
{
    if (m_gone)
        return;
    const AsyncValue<QList<BoardModel>> posts = m_providers.read(boardStreamProvider);
    // A list that is loading, failed or has no value proves nothing about the post, even if an
    // older value is still attached.
    if (!posts.hasValue() || posts.isLoading() || posts.hasError())
        return;
    const QList<BoardModel> &list = posts.value();
    const bool listed = std::any_of(list.cbegin(), list.cend(),
                                    [this](const BoardModel &post) { return post.id == m_post.id; });
    if (!listed)
        showPostGone();
}

// The dialog stays, so the reader sees why and keeps the comment they were typing.
void BoardDetailScreen::showPostGone()
{
    m_gone = true;
    // Assigning an empty subscription gives up the watch on the list; the m_gone check in
    // followPost() would stop a further call as well, so the banner is raised once.
    m_postsWatch = {};
    m_goneBanner->show();
    m_like->setEnabled(false);
    if (m_edit)
        m_edit->setEnabled(false);
    m_input->showPostGone();
}

} // namespace hl

#include "moc_board_detail_screen.cpp"
