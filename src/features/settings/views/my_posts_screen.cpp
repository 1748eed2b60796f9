/*
 * Builds a dialog with a profile header, three counters and three tabs of cards, and redraws its
 * parts from live providers. Stacked pages decide what is seen: one stack for the whole screen,
 * led by the profile, and one for each tab, led by that tab's list. Posts and comments are watched
 * from construction on, while merge requests are watched under the signed-in user's id, so
 * followUser renews that watch when the id changes. A click on a card's open button starts a
 * coroutine that shows the post or merge request in a further dialog.
 */
#include "features/settings/views/my_posts_screen.h"

#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/views/author_avatar.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/view_models/comment_view_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/settings/views/my_posts_cards_model.h"
#include "features/settings/views/my_posts_grid.h"
#include "features/settings/views/simple_merge_screen.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/dialog_barrier.h"
#include "ui/load_failed_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace hl {

namespace {

constexpr int profileAvatarDiameter = 160;
constexpr int postsTabStripHeight = 47;

// The pages of a tab: the loading indicator, the cards, or what stands in for them.
enum ListPage { ListLoading, ListCards, ListMessage };
// The pages of the screen.
enum ScreenPage { ScreenLoading, ScreenFailed, ScreenShown };

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFrame *counterDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(32, 32);
    // A plain frame line is drawn in the palette's WindowText colour, so that is the colour to
    // change.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, theme::grey);
    line->setPalette(palette);
    return line;
}

// How many rows a tab's list holds: "-" while it loads, "?" when it failed.
template<typename T>
QString countText(const AsyncValue<QList<T>> &list)
{
    // The error is asked for first because a list can hold an error and its last value together.
    // The tabs test in the same order, so "?" stands over a tab that shows its failure and not
    // over old cards.
    if (list.hasError())
        return QStringLiteral("?");
    if (!list.hasValue())
        return QStringLiteral("-");
    return QString::number(list.value().size());
}

} // namespace

const QString MyPostsScreen::unreadText =
    QStringLiteral("사용자 정보를 불러오지 못했습니다.\n잠시 후 다시 시도해 주세요.");
const QString MyPostsScreen::postsFailedLead = QStringLiteral("글 목록을 불러오지 못했습니다: ");
const QString MyPostsScreen::commentsFailedLead = QStringLiteral("댓글 목록을 불러오지 못했습니다: ");
const QString MyPostsScreen::openFailedLead = QStringLiteral("게시글을 열지 못했습니다.");

// m_user is the last member declared, so the widgets named above exist before the watch that calls
// render is made. On destruction the watch and the subscriptions go first, ahead of the child
// widgets their callbacks write to, which the QWidget base deletes later.
MyPostsScreen::MyPostsScreen(ProviderContainer &providers, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_states(new QStackedWidget(this))
    , m_failed(new LoadFailedView)
    , m_avatar(new AuthorAvatar(providers, profileAvatarDiameter))
    , m_name(new QLabel)
    , m_email(new QLabel)
    , m_tabs(new QTabBar)
    , m_tabPages(new QStackedWidget)
    , m_user(providers, [this] { render(); })
{
    setObjectName(QStringLiteral("myPostsScreen"));
    setWindowTitle(QStringLiteral("내가 쓴 글 목록"));
    resize(1000, 760);
    // The selector names this dialog's object name, which keeps the background from spreading to
    // the child widgets. Renaming the object means changing the selector too.
    setStyleSheet(QStringLiteral("#myPostsScreen { background: %1; }").arg(theme::pageBackground.name()));

    const QList<QString> tabNames{QStringLiteral("Board"), QStringLiteral("Comment"),
                                  QStringLiteral("Merge Request")};
    const MyPostsCardDelegate::Kind kinds[] = {MyPostsCardDelegate::Kind::Post,
                                               MyPostsCardDelegate::Kind::Comment,
                                               MyPostsCardDelegate::Kind::Request};
    // The loop index doubles as the Tab value, so the names, the kinds and the member arrays must
    // all keep the order posts, comments, merge requests.
    for (int tab = 0; tab < 3; ++tab) {
        m_tabs->addTab(tabNames.at(tab));
        m_grids[tab] = new MyPostsGrid(kinds[tab]);
        m_lists[tab] = new QStackedWidget;
        // The three pages go in by the order of ListPage, since that enum's values are used as
        // indexes into this stack.
        m_lists[tab]->addWidget(new CustomLoadingIndicator);
        m_lists[tab]->addWidget(m_grids[tab]);
        m_listMessages[tab] = new QLabel;
        m_listMessages[tab]->setAlignment(Qt::AlignCenter);
        m_listMessages[tab]->setWordWrap(true);
        m_lists[tab]->addWidget(m_listMessages[tab]);
        m_tabPages->addWidget(m_lists[tab]);
        connect(m_grids[tab], &RowView::partClicked, this,
                [this, tab](const QModelIndex &index, int part) { onCardClicked(Tab(tab), index, part); });
    }
    m_tabs->setObjectName(QStringLiteral("myPostsTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFixedHeight(postsTabStripHeight);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { color: %1; border: none; padding: 0 16px; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                              .arg(theme::grey.name(), theme::lightBlue.name()));
    // Tabs and pages were added in the same loop, so a tab's index is also its page's index and
    // the two can be connected directly.
    connect(m_tabs, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);

    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("myPostsTabStrip"));
    strip->setFixedHeight(postsTabStripHeight);
    strip->setStyleSheet(
        QStringLiteral("#myPostsTabStrip { border-bottom: 1px solid %1; }").arg(theme::divider.name()));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(m_tabs);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(strip);
    column->addWidget(m_tabPages, 1);

    m_failed->setText(unreadText);
    // The retry only asks for a new read. Its outcome comes back through m_user's callback, and
    // render then picks the page.
    connect(m_failed, &LoadFailedView::retryRequested, this, [this] {
        spawn(this, m_user.readAgain(), QStringLiteral("Error reading the profile again: "),
              QStringLiteral("사용자 정보를 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    // Added in the order of ScreenPage, whose values are used as indexes into this stack.
    m_states->addWidget(new CustomLoadingIndicator);
    m_states->addWidget(m_failed);
    m_states->addWidget(page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_states);

    // A change in the posts redraws their tab and the counters together, so the number and the
    // cards move in one step. The returned subscription is kept in a member to last as long as the
    // screen.
    m_posts = m_providers.watch(boardCurrentUserDataStreamProvider, [this] {
        renderPosts();
        renderCounters();
    });
    m_comments = m_providers.watch(commentCurrentUserDataStreamProvider, [this] {
        renderComments();
        renderCounters();
    });
    // The first drawing uses whatever the providers hold now, without waiting for a change. It has
    // to follow buildHeader, which creates the counter labels. Merge requests are missing here
    // because render reaches them through followUser, once a user id is known.
    renderPosts();
    renderComments();
    renderCounters();
    render();
}

// Places the avatar, name and e-mail widgets made in the constructor's initialiser list and
// creates the counter labels in m_counts. The header is returned without a parent; the caller's
// layout takes it in.
QWidget *MyPostsScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("myPostsBack"));
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    auto *title = new QLabel(QStringLiteral("내가 쓴 글 목록"));
    title->setFont(pixelFont(title->font(), 20, QFont::DemiBold));
    titleBar->addWidget(back);
    titleBar->addWidget(title);
    titleBar->addStretch();
    column->addLayout(titleBar);

    m_name->setObjectName(QStringLiteral("myPostsName"));
    m_email->setObjectName(QStringLiteral("myPostsEmail"));
    m_name->setFont(pixelFont(m_name->font(), 16, QFont::DemiBold));
    m_email->setFont(pixelFont(m_email->font(), 16, QFont::DemiBold));
    column->addSpacing(30);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addWidget(m_email, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    const QString names[] = {QStringLiteral("postCount"), QStringLiteral("commentCount"),
                             QStringLiteral("mergeRequestCount")};
    const QString captions[] = {QStringLiteral("Posts"), QStringLiteral("Comments"),
                                QStringLiteral("Merge\nRequests")};
    auto *counters = new QHBoxLayout;
    counters->addStretch();
    for (int tab = 0; tab < 3; ++tab) {
        // A divider goes before the second and third counters, so three counters get two dividers
        // and none at the ends.
        if (tab > 0)
            counters->addWidget(counterDivider(header));
        m_counts[tab] = new QLabel(QStringLiteral("-"));
        m_counts[tab]->setObjectName(names[tab]);
        counters->addWidget(buildCounter(m_counts[tab], captions[tab]));
    }
    counters->addStretch();
    column->addLayout(counters);
    column->addSpacing(16);
    return header;
}

// Takes the number label from the caller, who keeps the pointer to change its text later. The
// layout makes the returned box the label's parent, so the label lives as long as the box.
QWidget *MyPostsScreen::buildCounter(QLabel *number, const QString &caption)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(3);
    number->setFont(pixelFont(number->font(), 18, QFont::Bold));
    number->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(caption);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    column->addWidget(label);
    return box;
}

MyPostsGrid *MyPostsScreen::grid(Tab tab) const
{
    return m_grids[tab];
}

QString MyPostsScreen::counterText(Tab tab) const
{
    return m_counts[tab]->text();
}

LoadFailedView *MyPostsScreen::shownFailure() const
{
    return m_states->currentIndex() == ScreenFailed ? m_failed : nullptr;
}

bool MyPostsScreen::showsPage() const
{
    return m_states->currentIndex() == ScreenShown;
}

QString MyPostsScreen::listMessage(Tab tab) const
{
    // The label keeps its last text after the tab returns to cards, so the current page, not the
    // text, tells whether a message is showing.
    return m_lists[tab]->currentIndex() == ListMessage ? m_listMessages[tab]->text() : QString();
}

void MyPostsScreen::showListMessage(Tab tab, const QString &message)
{
    m_listMessages[tab]->setText(message);
    m_lists[tab]->setCurrentIndex(ListMessage);
}

void MyPostsScreen::render()
{
    // Comes before the profile is looked at, because the branches below can return early and the
    // merge requests must follow the user id even while the profile loads or has failed.
    followUser();
    const AsyncValue<UserProfileModel> profile = m_user.profile();
    // A value wins over an error here: a profile that was read once stays on show if a later
    // operation fails. The failure page needs an error and no value; with neither, the loading
    // page is shown. The lists of the tabs decide the other way round and put the error first.
    if (!profile.hasValue()) {
        if (profile.hasError()) {
            printWarning(QStringLiteral("Error in Profile : ") + profile.errorText());
            m_states->setCurrentIndex(ScreenFailed);
        } else {
            m_states->setCurrentIndex(ScreenLoading);
        }
        return;
    }
    m_avatar->setProfile(profile.value());
    m_name->setText(profile.value().userName);
    m_email->setText(profile.value().email);
    m_states->setCurrentIndex(ScreenShown);
}

// Keeps the merge request watch tied to the signed-in user. m_userId is the id the watch was made
// for, so a call with the same id does nothing, and render can call this on each profile change
// without subscribing again.
void MyPostsScreen::followUser()
{
    if (m_user.userId() == m_userId)
        return;
    // The id is stored before the watch and the redraws below, since renderRequests and
    // renderCounters both build the provider's key from it.
    m_userId = m_user.userId();
    // Dropped before the new id is tested: with an empty id no new watch replaces the old one, and
    // the previous user's list would otherwise go on calling back.
    m_requests.reset();
    if (!m_userId.isEmpty()) {
        m_requests = m_providers.watch(userMergeRequestsProvider(m_userId), [this] {
            renderRequests();
            renderCounters();
        });
    }
    // Redraws at once, so the tab and its counter leave the former user's rows behind without
    // waiting for the new provider to report.
    renderCounters();
    renderRequests();
}

// Each counter counts the live list of its tab, so a number never disagrees with the cards below it.
void MyPostsScreen::renderCounters()
{
    m_counts[PostsTab]->setText(countText(m_providers.read(boardCurrentUserDataStreamProvider)));
    m_counts[CommentsTab]->setText(countText(m_providers.read(commentCurrentUserDataStreamProvider)));
    // Without a user there is no key to read the list by, so the counter shows a dash and the
    // provider is left alone.
    m_counts[MergeRequestsTab]->setText(
        m_userId.isEmpty() ? QStringLiteral("-")
                           : countText(m_providers.read(userMergeRequestsProvider(m_userId))));
}

void MyPostsScreen::renderPosts()
{
    // Reads the provider's current state instead of getting it from the callback, so the same
    // method serves the first drawing and later changes. An error hides the cards even if an older
    // value is still there.
    const AsyncValue<QList<BoardModel>> posts = m_providers.read(boardCurrentUserDataStreamProvider);
    if (posts.hasError()) {
        showListMessage(PostsTab, postsFailedLead + posts.errorText());
        return;
    }
    if (!posts.hasValue()) {
        m_lists[PostsTab]->setCurrentIndex(ListLoading);
        return;
    }
    QList<MyPostsCardRow> rows;
    rows.reserve(posts.value().size());
    for (const BoardModel &post : posts.value())
        rows.append(MyPostsCardRow::ofPost(post));
    // An empty list goes through here as well and leaves an empty grid with no message; the merge
    // requests tab is the one that puts a text in its place.
    m_grids[PostsTab]->cards()->setRows(std::move(rows));
    m_lists[PostsTab]->setCurrentIndex(ListCards);
}

// Follows the same steps as renderPosts: error, then loading, then cards. The rows differ in that
// each one targets the comment's post.
void MyPostsScreen::renderComments()
{
    const AsyncValue<QList<CommentModel>> comments = m_providers.read(commentCurrentUserDataStreamProvider);
    if (comments.hasError()) {
        showListMessage(CommentsTab, commentsFailedLead + comments.errorText());
        return;
    }
    if (!comments.hasValue()) {
        m_lists[CommentsTab]->setCurrentIndex(ListLoading);
        return;
    }
    QList<MyPostsCardRow> rows;
    rows.reserve(comments.value().size());
    for (const CommentModel &comment : comments.value())
        rows.append(MyPostsCardRow::ofComment(comment));
    m_grids[CommentsTab]->cards()->setRows(std::move(rows));
    m_lists[CommentsTab]->setCurrentIndex(ListCards);
}

void MyPostsScreen::renderRequests()
{
    QStackedWidget *list = m_lists[MergeRequestsTab];
    // Tested first because the provider below is keyed by the id. The text is a message in the tab
    // only; the page around it is governed by the profile.
    if (m_userId.isEmpty()) {
        showListMessage(MergeRequestsTab, QStringLiteral("User not found"));
        return;
    }
    const AsyncValue<QList<MergeRequestModel>> requests =
        m_providers.read(userMergeRequestsProvider(m_userId));
    if (requests.hasError()) {
        const QString message = QStringLiteral("Error loading merge requests: ") + requests.errorText();
        printWarning(message);
        showListMessage(MergeRequestsTab, message);
        return;
    }
    if (!requests.hasValue()) {
        list->setCurrentIndex(ListLoading);
        return;
    }
    QList<MyPostsCardRow> rows;
    rows.reserve(requests.value().size());
    for (const MergeRequestModel &request : requests.value())
        rows.append(MyPostsCardRow::ofRequest(request));
    // The rows are set even when the list is empty, so cards of an earlier list do not linger in
    // the grid behind the message that is shown next.
    m_grids[MergeRequestsTab]->cards()->setRows(std::move(rows));
    if (requests.value().isEmpty()) {
        showListMessage(MergeRequestsTab, QStringLiteral("No merge requests found"));
    } else {
        list->setCurrentIndex(ListCards);
    }
}

void MyPostsScreen::onCardClicked(Tab tab, const QModelIndex &index, int part)
{
    // Clicks on other parts of a card open nothing.
    if (part != MyPostsCardDelegate::OpenButton)
        return;
    // The values are read from the index now and handed to the coroutines as copies. The index
    // belongs to a model whose rows can be replaced while a fetch is under way, so it must not be
    // kept across a wait.
    const QString target = index.data(MyPostsCardsModel::TargetRole).toString();
    if (tab == MergeRequestsTab) {
        spawn(this, openRequest(target, index.data(MyPostsCardsModel::StatusRole).toString()),
              QStringLiteral("Error opening merge request: "),
              QStringLiteral("머지 요청을 열지 못했습니다. 다시 시도해 주세요."));
        return;
    }
    // The role gives an invalid value when there is no alias. Testing for that, and not for an
    // empty string, keeps a missing alias apart from one that is set but empty.
    const QVariant alias = index.data(MyPostsCardsModel::AliasRole);
    spawn(this,
          openPost(target, index.data(MyPostsCardsModel::AnonymousRole).toBool(),
                   alias.isValid() ? std::optional<QString>(alias.toString()) : std::nullopt),
          QStringLiteral("Error opening post: "), openFailedLead);
}

// The parameters are taken by value so that the coroutine's frame owns them: the caller's strings
// may be gone by the time the fetch returns.
QCoro::Task<void> MyPostsScreen::openPost(QString postId, bool isAnonymous, std::optional<QString> alias)
{
    // The screen can be closed and deleted during the fetch. The pointer then turns null, and it
    // is checked before any member is used again.
    const QPointer<MyPostsScreen> self(this);
    const std::optional<BoardModel> post = co_await m_providers.notifier(boardProvider)->getBoardById(postId);
    // A post deleted meanwhile opens nothing; a fetch that failed was thrown.
    if (!self || !post)
        co_return;
    Q_EMIT postOpened(*post);
    // The comment box writes as the card's writing was written, never as the post was: the post may be
    // someone else's, under an alias that is theirs alone.
    auto *detail =
        new BoardDetailScreen(m_providers, *post, isAnonymous, isAnonymous ? alias : std::nullopt, this);
    // The dialog deletes itself on closing, so detail must not be used after the wait at the end.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    // Laid over this page, as on the board: a press outside the post closes it.
    showOverWindow(detail, this);
    // Keeps the task running while the post is open, so spawn's task ends with the dialog and not
    // with the fetch.
    co_await awaitDialog(detail);
}

// The id and status come straight from the card, with no fetch beforehand. Nothing after the wait
// touches this screen or the dialog, so unlike openPost it needs no guarded pointer.
QCoro::Task<void> MyPostsScreen::openRequest(QString mergeRequestId, QString status)
{
    auto *screen = new SimpleMergeScreen(m_providers, mergeRequestId, status, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(screen);
}

} // namespace hl

#include "moc_my_posts_screen.cpp"
