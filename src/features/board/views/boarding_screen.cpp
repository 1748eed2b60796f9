/*
 * Builds the board page and keeps it in step with the providers. The minute tick, tab changes,
 * search, paging and the watches on posts, likes and user end in render(), which reads the
 * providers afresh and either fills the card model or picks a loading or message page; the
 * handlers change the tab, m_query, m_shown or m_userId first. Presses that need a dialog or the
 * backend run as coroutines handed to spawn(), and those that touch the page after a wait check
 * first that it still exists. The widgets must be built before the watches start, since the
 * callbacks draw into them.
 */
#include "features/board/views/boarding_screen.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/board/view_models/anonymous_notifier.h"
#include "features/board/view_models/board_clock.h"
#include "features/board/view_models/board_listing.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/views/anonymous_name_dialog.h"
#include "features/board/views/board_card_delegate.h"
#include "features/board/views/board_cards_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/board_post_dialog.h"
#include "ui/await_dialog.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/dialog_barrier.h"
#include "ui/message_bar.h"
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

constexpr int searchDelayMs = 300;
constexpr int timesRefreshMs = 60 * 1000;
constexpr int tileGap = 10;
constexpr int gridSideInset = 15;
constexpr int gridEndInset = 10;
constexpr double tileAspect = 1.65;
constexpr int wideWindow = 1200;
constexpr int scrollBarRoom = 40;

// The values are indexes into m_pages, so their order must match the order in which the
// constructor adds the pages.
enum Page { LoadingPage, MessagePage, GridPage };

// Tiles are at most 400 wide in a window wider than 1200, else at most 350; as many as fit the
// grid's width share it evenly, each with its gap.
QSize tileSizeFor(int gridWidth, int windowWidth)
{
    const int maxTile = windowWidth > wideWindow ? 400 : 350;
    // Room for a scroll bar that comes with more cards, so the columns stay when it does.
    const int usable = qMax(1, gridWidth - scrollBarRoom);
    // Rounding up keeps a tile within its limit: a grid 1000 wide in a window 1200 wide leaves 960
    // usable, 960 / 360 is 2.67, so three columns of 320 hold tiles 310 wide and 188 high.
    // Rounding down would give two columns with tiles of 470.
    const int columns = qMax(1, static_cast<int>(std::ceil(double(usable) / (maxTile + tileGap))));
    // The lower bounds cover a grid that has hardly any width yet: below 40 it counts as 1 usable
    // pixel in one column, and the tile is 1 wide instead of -9.
    const int width = qMax(1, usable / columns - tileGap);
    return QSize(width, qRound(width / tileAspect));
}

} // namespace

BoardingScreen::BoardingScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_search(new QLineEdit)
    , m_alias(new QLabel)
    , m_anonymous(new QCheckBox(QStringLiteral("익명")))
    , m_tabs(new QTabBar)
    , m_pages(new QStackedWidget)
    , m_message(new QLabel)
    , m_model(new BoardCardsModel(providers, this))
    , m_delegate(new BoardCardDelegate(providers.read(richtext::imageStoreProvider), this))
    , m_cards(new RowView)
    , m_more(new QPushButton(QStringLiteral("더 보기")))
    , m_add(new QPushButton(QStringLiteral("+")))
    , m_searchTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BoardingScreen"));
    QPalette page = palette();
    page.setColor(QPalette::Window, theme::pageBackground);
    page.setColor(QPalette::Base, theme::pageBackground);
    setPalette(page);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    for (const QString &name : tabs)
        m_tabs->addTab(name);
    m_tabs->setObjectName(QStringLiteral("boardTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs, 0, Qt::AlignHCenter);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CustomLoadingIndicator, 0, Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("boardMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_pages->addWidget(loading);
    m_pages->addWidget(m_message);
    m_pages->addWidget(buildGrid());
    layout->addWidget(m_pages, 1);

    // "방금전" becomes "1분 전" without the list changing: the times are counted again each minute,
    // and only cards whose text changed are redrawn.
    auto *times = new QTimer(this);
    times->setObjectName(QStringLiteral("boardTimes"));
    times->setInterval(timesRefreshMs);
    connect(times, &QTimer::timeout, this, &BoardingScreen::render);
    times->start();

    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &BoardingScreen::runSearch);
    connect(m_search, &QLineEdit::textChanged, this, &BoardingScreen::_onSearchChanged);
    // Connected only after the tabs are added, because QTabBar reports a change of the current tab
    // when it gets its first one, and onTabChanged would then render into pages that aren't there
    // yet.
    connect(m_tabs, &QTabBar::currentChanged, this, &BoardingScreen::onTabChanged);
    // setChecked doesn't emit clicked, so showAnonymousState can set the box without starting
    // _onChanged again; toggled would fire there too.
    connect(m_anonymous, &QCheckBox::clicked, this, [this](bool on) {
        spawn(this, _onChanged(on), QStringLiteral("Error setting the anonymous mode: "),
              QStringLiteral("익명 모드를 바꾸지 못했습니다. 다시 시도해 주세요."));
    });

    m_postsWatch = providers.watch(boardStreamProvider, [this] { render(); });
    m_userWatch = providers.watch(authStateProvider, [this] { followUser(); });
    // Called by hand to pick up a user who is already signed in. It can render at once, so
    // everything render() touches must exist by here.
    followUser();
    m_anonymousWatch = providers.watch(anonymousProvider, [this] { showAnonymousState(); });
    showAnonymousState();
    // followUser() returns early when nobody is signed in, so the first page has to be drawn here.
    render();
}

QWidget *BoardingScreen::buildTopBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(100, 8, 20, 8);
    m_search->setObjectName(QStringLiteral("boardSearch"));
    m_search->setPlaceholderText(QStringLiteral("검색"));
    m_search->setClearButtonEnabled(true);
    row->addWidget(m_search, 1);
    row->addSpacing(20);
    QFont bold = m_alias->font();
    bold.setBold(true);
    m_alias->setFont(bold);
    m_alias->setObjectName(QStringLiteral("boardAlias"));
    m_anonymous->setObjectName(QStringLiteral("boardAnonymousSwitch"));
    m_anonymous->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(m_alias);
    row->addWidget(m_anonymous);
    row->addSpacing(20);
    m_add->setObjectName(QStringLiteral("boardAddPost"));
    m_add->setToolTip(QStringLiteral("새 게시물"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        spawn(this, addPost(), QStringLiteral("Error adding board: "),
              QStringLiteral("글쓰기 창을 열지 못했습니다. 다시 시도해 주세요."));
    });
    row->addWidget(m_add);
    row->addSpacing(10);
    return bar;
}

QWidget *BoardingScreen::buildGrid()
{
    auto *grid = new QWidget;
    auto *column = new QVBoxLayout(grid);
    column->setContentsMargins(gridSideInset, gridEndInset, gridSideInset, gridEndInset);
    m_cards->setObjectName(QStringLiteral("boardCards"));
    m_cards->setItemDelegate(m_delegate);
    m_cards->setModel(m_model);
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    m_cards->setUniformItemSizes(true);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->viewport()->installEventFilter(this);
    column->addWidget(m_cards, 1);
    m_more->setObjectName(QStringLiteral("boardLoadMore"));
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    connect(m_more, &QPushButton::clicked, this, &BoardingScreen::loadMore);
    connect(m_cards, &RowView::partClicked, this, &BoardingScreen::onCardClicked);
    // An avatar that arrived shows on the cards in view.
    connect(m_providers.read(richtext::imageStoreProvider).get(), &richtext::ImageStore::pictureChanged,
            m_cards->viewport(), qOverload<>(&QWidget::update));
    return grid;
}

// Runs on each change of the sign-in state but acts only when the user id differs, so other
// changes keep the likes subscription and cause no redraw.
void BoardingScreen::followUser()
{
    // The outer optional is empty while there is no value, the inner one when there is no user;
    // both give an empty id and count as signed out.
    const std::optional<std::optional<backend::User>> auth =
        m_providers.read(authStateProvider).valueOrNull();
    const QString userId = auth && *auth ? (*auth)->id() : QString();
    if (userId == m_userId)
        return;
    m_userId = userId;
    // The likes provider is keyed by user id, so a new user needs a new watch. The assignment
    // replaces the one held for the previous user, and an empty Subscription stands for nobody.
    m_likesWatch = userId.isEmpty()
                       ? Subscription()
                       : m_providers.watch(boardLikeStreamProvider(userId), [this] { render(); });
    render();
}

bool BoardingScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cards->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void BoardingScreen::layoutTiles()
{
    const QWidget *top = window();
    const QSize tile = tileSizeFor(m_cards->viewport()->width(), top ? top->width() : width());
    if (tile == m_delegate->tileSize())
        return;
    m_delegate->setTileSize(tile);
    m_cards->setGridSize(tile + QSize(tileGap, tileGap));
}

// Draws the whole page from the current state. An error is handled first, then loading, then an
// empty result, then the cards, and the first case that applies ends the call. On an error or
// while loading the model keeps its old rows, hidden behind the other page.
void BoardingScreen::render()
{
    const AsyncValue<QList<BoardModel>> posts = m_providers.read(boardStreamProvider);
    const int tab = m_tabs->currentIndex();
    AsyncValue<QList<BoardModel>> popular;
    if (tab == BoardListing::popularTab)
        popular = m_providers.read(boardOrderLikeCountStreamProvider);
    const AsyncValue<QList<BoardModel>> &source = tab == BoardListing::popularTab ? popular : posts;
    if (source.hasError()) {
        printWarning(QStringLiteral("Error in boardStreamProvider : ") + source.errorText());
        m_message->setText(QStringLiteral("게시글을 불러오지 못했습니다.\n") + source.errorText());
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    if (!source.hasValue()) {
        m_pages->setCurrentIndex(LoadingPage);
        return;
    }
    // A named empty list, because shown holds pointers to posts and the lists behind them must
    // last until the rows are built.
    const QList<BoardModel> none;
    const QList<const BoardModel *> shown = BoardListing::forTab(
        tab, posts.hasValue() ? posts.value() : none, popular.hasValue() ? popular.value() : none,
        tab == BoardListing::popularTab ? QString() : m_query);
    if (shown.isEmpty()) {
        m_model->setRows({});
        // The popular tab ignores the query, so an empty list there is never blamed on the search.
        m_message->setText(m_query.isEmpty() || tab == BoardListing::popularTab
                               ? QStringLiteral("게시글이 없습니다.")
                               : QStringLiteral("검색 결과가 없습니다."));
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    const QSet<QString> liked =
        m_userId.isEmpty()
            ? QSet<QString>()
            : m_providers.read(boardLikeStreamProvider(m_userId)).valueOrNull().value_or(QSet<QString>());
    const QDateTime now = m_providers.read(boardClock)();
    // With 130 posts, m_shown runs 60, 120, 180 and the cards 60, 120, 130; at 130 nothing is left
    // over and the button hides.
    const int count = qMin(m_shown, static_cast<int>(shown.size()));
    QList<BoardCardRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(BoardCardRow::of(*shown.at(i), liked, now));
    m_model->setRows(std::move(rows));
    m_more->setVisible(shown.size() > count);
    m_pages->setCurrentIndex(GridPage);
}

void BoardingScreen::onTabChanged(int tab)
{
    m_search->clearFocus();
    m_shown = pageSize;
    // The watch on the popular list starts with the first visit to its tab and then stays, so
    // later visits don't subscribe again. It is set up before render() reads the list.
    if (tab == BoardListing::popularTab && !m_popularWatch.isActive())
        m_popularWatch = m_providers.watch(boardOrderLikeCountStreamProvider, [this] { render(); });
    render();
    m_cards->scrollToTop();
}

void BoardingScreen::_onSearchChanged()
{
    // Starting a running timer resets it, so a burst of typing leads to one search. Until it runs,
    // m_query keeps the old text and redraws for other reasons go on using it.
    m_searchTimer->start();
}

// The query applies to the lists as they are when it runs, and to every later delivery.
void BoardingScreen::runSearch()
{
    m_query = m_search->text();
    m_shown = pageSize;
    render();
    m_cards->scrollToTop();
}

void BoardingScreen::loadMore()
{
    // Raises a limit rather than moving an offset, so the earlier cards stay. A redraw keeps the
    // raised limit, while a tab change or a search sets it back to one page.
    m_shown += pageSize;
    render();
}

QCoro::Task<void> BoardingScreen::_onChanged(bool on)
{
    QPointer<BoardingScreen> self(this);
    AnonymousNotifier *notifier = m_providers.notifier(anonymousProvider);
    if (!on) {
        notifier->setAnonymous(false);
        co_return;
    }
    // The box ticks only once an alias is given: until then the mode is still off.
    showAnonymousState();
    const std::optional<QString> name = co_await AnonymousNameDialog::ask(this);
    if (!self)
        co_return;
    if (name)
        notifier->setAnonymous(true, name);
    showAnonymousState();
}

void BoardingScreen::showAnonymousState()
{
    const AnonymousState state = m_providers.notifier(anonymousProvider)->state();
    m_anonymous->setChecked(state.isAnonymous);
    const bool showsAlias = state.isAnonymous && state.name.has_value();
    m_alias->setText(showsAlias ? *state.name : QString());
    m_alias->setVisible(showsAlias);
}

void BoardingScreen::onCardClicked(const QModelIndex &index, int part)
{
    // The id is taken out at once, because a plain model index is not valid past the next change
    // of the rows, which can come while a coroutine waits.
    const QString postId = index.data(BoardCardsModel::IdRole).toString();
    if (part == BoardCardDelegate::LikeButton && !m_userId.isEmpty())
        spawn(this, _toggleLike(postId), QStringLiteral("Error toggling like: "),
              BoardDetailScreen::likeFailedLead);
    else if (part == BoardCardDelegate::DeleteButton)
        spawn(this, _deleteBoard(postId), QStringLiteral("Error deleting board: "));
    else if (part == BoardCardDelegate::wholeRow)
        spawn(this, openPost(postId), QStringLiteral("Error opening board: "),
              QStringLiteral("게시글을 열지 못했습니다. 다시 시도해 주세요."));
}

// The id is taken by value so that the coroutine owns it; a reference could dangle once the caller
// has gone on at the first wait. Nothing of the page is touched after the wait, so no check that
// it still exists is needed.
QCoro::Task<void> BoardingScreen::_toggleLike(QString postId)
{
    co_await m_providers.notifier(boardProvider)->toggleLike(postId);
}

QCoro::Task<void> BoardingScreen::_deleteBoard(QString postId)
{
    QPointer<BoardingScreen> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::ask(this, QStringLiteral("게시글 삭제"),
                                                             QStringLiteral("게시글이 삭제됩니다."));
    if (!confirmed || !self)
        co_return;
    try {
        co_await m_providers.notifier(boardProvider)->deleteBoard(postId, m_userId);
    } catch (...) {
        // With the page gone there is nothing to put a notice on, so the error goes on to whoever
        // runs the task.
        if (!self)
            throw;
        printWarning(QStringLiteral("Error deleting board: ") + errorText(std::current_exception()));
        showNotice(this, Notice::failure(
                             QStringLiteral("게시글을 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요.")));
        co_return;
    }
}

} // namespace hl

namespace hl {

// Looks the post up again by id in the current posts, whichever tab was pressed, so a post removed
// since its card was drawn opens nothing.
QCoro::Task<void> BoardingScreen::openPost(QString postId)
{
    const std::optional<QList<BoardModel>> posts = m_providers.read(boardStreamProvider).valueOrNull();
    if (!posts)
        co_return;
    const auto post = std::find_if(posts->cbegin(), posts->cend(),
                                   [&postId](const BoardModel &candidate) { return candidate.id == postId; });
    if (post == posts->cend())
        co_return;
    const AnonymousState mode = m_providers.notifier(anonymousProvider)->state();
    auto *detail = new BoardDetailScreen(m_providers, *post, mode.isAnonymous,
                                         mode.isAnonymous ? mode.name : std::nullopt, this);
    // The dialog deletes itself once closed, so detail must not be used after the wait below.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    // Laid over the page: a press outside the post closes it.
    showOverWindow(detail, this);
    co_await awaitDialog(detail);
}

QCoro::Task<void> BoardingScreen::addPost()
{
    const AnonymousState mode = m_providers.notifier(anonymousProvider)->state();
    auto *dialog = new BoardAddDialog(m_providers, mode.isAnonymous, mode.name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
}

} // namespace hl

#include "moc_boarding_screen.cpp"
