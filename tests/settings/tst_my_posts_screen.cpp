/*
 * Drives the page of a user's own posts, comments and merge requests with clicks and key presses
 * against a local backend. Rows go in through SQL with ages in minutes, which settle the order of
 * the cards; a test then signs in, puts a screen into a PageHost and works on it. Loading is
 * asynchronous, so checks poll with the QTRY macros or waitUntil until the expected state arrives.
 * Some tests change rows or withdraw select rights behind the page to see it refresh or report the
 * failure. Results are read from widgets and card models, and for sent comments and a deleted
 * request from the backend too.
 */
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/board/models/board_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/comment_input_only.h"
#include "features/board/views/comment_text_field.h"
#include "features/settings/views/my_posts_card_delegate.h"
#include "features/settings/views/my_posts_cards_model.h"
#include "features/settings/views/my_posts_grid.h"
#include "features/settings/views/my_posts_screen.h"
#include "features/settings/views/setting_screen.h"
#include "features/settings/views/settings_row.h"
#include "features/settings/views/simple_merge_screen.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"
#include "ui/load_failed_view.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

using hl::MyPostsCardsModel;
using hl::MyPostsScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

const QString aliceEmail = QStringLiteral("alice.posts@example.com");
const QString bobEmail = QStringLiteral("bob.posts@example.com");

// Inserts a post directly and returns its id. The content is an image, a bare line break and one
// line of text made from the title: "밥의 글" gives "밥의 글 본문\n". Cards are expected to show that last
// line alone, so the image and its break must leave no trace in the card text. A smaller
// `minutesAgo` makes a newer post.
QString insertPost(const QString &userId, const QString &title, bool anonymous, int minutesAgo)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.boards (title, board_name, content, creator_id, is_anonymous, "
                       "created_at) values ($1, '자유', $2::jsonb, $3, $4::boolean, "
                       "now() - make_interval(mins => $5::int)) returning id"),
        {title,
         QStringLiteral(
             R"([{"insert":{"image":"https://example.com/a.png"}},{"insert":"\n"},{"insert":"%1 본문\n"}])")
             .arg(title),
         userId, anonymous ? QStringLiteral("true") : QStringLiteral("false"), minutesAgo});
}

// Inserts a comment directly and returns its id. An empty `alias` is stored as NULL through
// nullif, so a comment can be anonymous without having a name.
QString insertComment(const QString &userId, const QString &postId, const QString &content, bool anonymous,
                      int minutesAgo, const QString &alias = {})
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.comments (board_id, creator_id, content, is_anonymous, "
                       "anonymous_name, created_at) values ($1, $2, $3, $4::boolean, nullif($5, ''), "
                       "now() - make_interval(mins => $6::int)) returning id"),
        {postId, userId, content, anonymous ? QStringLiteral("true") : QStringLiteral("false"), alias,
         minutesAgo});
}

// Inserts a merge request and returns its id. The request refers to two notes, so both are created
// first and their ids passed on. In the note statement arg() fills %1 with "before" or "after" on
// the client, while $1 and $2 stay for the backend to bind.
QString insertRequest(const QString &userId, const QString &title, const QString &status, int minutesAgo)
{
    const QString fork = QStringLiteral("insert into public.note_forks (title, content, creator_id) values "
                                        "($1, '[{\"insert\":\"%1\\n\"}]', $2) "
                                        "returning id");
    auto &backend = LocalBackend::instance();
    const QString previous = backend.sqlValue(fork.arg(QStringLiteral("before")), {title, userId});
    const QString proposed = backend.sqlValue(fork.arg(QStringLiteral("after")), {title, userId});
    return backend.sqlValue(
        QStringLiteral("insert into public.merge_requests (previous_version_note_id, forked_note_id, title, "
                       "description, creator_id, status, created_at) values ($1, $2, $3, $4, $5, $6, "
                       "now() - make_interval(mins => $7::int)) returning id"),
        {previous, proposed, title, QString(title + QStringLiteral(" 설명")), userId, status, minutesAgo});
}

// Reads one role from each row in display order, so a single comparison checks both values and
// sorting. Everything becomes text: a boolean role gives "true" or "false".
QStringList cardValues(const MyPostsCardsModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row).data(role).toString());
    return values;
}

// How `userEmail` reads the comment `content` back over REST: "is_anonymous|anonymous_name".
QString commentAsStored(const QString &userEmail, const QString &content)
{
    auto &backend = LocalBackend::instance();
    // The content is percent-encoded so that a character such as & or a blank in it stays part of
    // the filter value. The request carries the sign-in of `userEmail`, so it returns what that
    // user is allowed to see.
    const hl::test::HttpReply reply = backend.request(
        "GET",
        QStringLiteral("/rest/v1/board_comments?select=is_anonymous,anonymous_name&content=eq.") +
            QString::fromLatin1(QUrl::toPercentEncoding(content)),
        {}, backend.signIn(userEmail));
    const QJsonArray rows = reply.json().array();
    // An unexpected reply becomes a text instead of a failure, so callers can poll: until the
    // comment is stored the result is "<0 rows, status 200>", which matches no expected value and
    // still explains a timeout.
    if (reply.status != 200 || rows.size() != 1)
        return QStringLiteral("<%1 rows, status %2>").arg(rows.size()).arg(reply.status);
    const QJsonObject row = rows.first().toObject();
    // A null name turns into an empty string, so a signed comment reads "false|" and an anonymous
    // one named Shade reads "true|Shade".
    return QStringLiteral("%1|%2").arg(row.value(QStringLiteral("is_anonymous")).toBool() ? "true" : "false",
                                       row.value(QStringLiteral("anonymous_name")).toString());
}

// Clicks the button of the card in `row` of `grid`.
void clickCardButton(hl::MyPostsGrid &grid, int row)
{
    const QModelIndex index = grid.model()->index(row, 0);
    // Scrolling has to come before visualRect, which gives the card's place in the viewport at the
    // current scroll position; a card out of view could not be hit.
    grid.scrollTo(index);
    const QRect button = grid.cardDelegate()->buttonRect(grid.visualRect(index));
    // The click goes to the viewport at the place the delegate reports, since the button belongs
    // to the card's drawing and is no widget of its own.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
}

// alice signed in on the app's session, with her writing and bob's beside it.
struct Writers
{
    Writers()
        : aliceId(hl::test::createAccount(aliceEmail, QStringLiteral("alice")))
        , bobId(hl::test::createAccount(bobEmail, QStringLiteral("bob")))
    {
        // The ages decide the rows: posts are listed newest first, so at(1), 10 minutes old, is
        // row 0 and at(0), 30 minutes old, is row 1.
        alicePosts = {insertPost(aliceId, QStringLiteral("앨리스 공개 글"), false, 30),
                      insertPost(aliceId, QStringLiteral("앨리스 익명 글"), true, 10)};
        bobPost = insertPost(bobId, QStringLiteral("밥의 글"), false, 20);
        insertPost(bobId, QStringLiteral("밥의 익명 글"), true, 5);
        insertComment(aliceId, bobPost, QStringLiteral("첫 댓글"), false, 15);
        insertComment(aliceId, alicePosts.at(0), QStringLiteral("익명 댓글"), true, 12);
        insertComment(bobId, alicePosts.at(0), QStringLiteral("밥의 댓글"), false, 8);
        // Requests are also listed newest first: the rejected one, 3 minutes old, is row 0 and the
        // open one, 40 minutes old, is row 1. Here the ids stand in the same order as the cards.
        aliceRequests = {insertRequest(aliceId, QStringLiteral("거절된 요청"), QStringLiteral("rejected"), 3),
                         insertRequest(aliceId, QStringLiteral("열린 요청"), QStringLiteral("open"), 40)};
        insertRequest(bobId, QStringLiteral("밥의 요청"), QStringLiteral("open"), 1);
        // Signing in comes last, so the rows are already there when a page created afterwards
        // loads its lists.
        app.signIn(aliceEmail);
    }

    QString aliceId;
    QString bobId;
    QStringList alicePosts;
    QString bobPost;
    QStringList aliceRequests;
    // Declared last, so it is constructed after both accounts exist and destroyed before the other
    // members.
    AppSession app;
};

// Waits for a MyPostsScreen below `parent` that is visible and past its loading state. The search
// is repeated on each poll because the page may not exist yet when the wait starts.
MyPostsScreen *openedScreen(QWidget &parent)
{
    MyPostsScreen *screen = nullptr;
    hl::test::waitUntil([&] {
        screen = parent.findChild<MyPostsScreen *>();
        return screen && screen->isVisible() && screen->showsPage();
    });
    return screen;
}

} // namespace

// The page of the signed-in user's own posts, comments and merge requests over the local backend.
class MyPostsScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    // Also runs before each data row. The exact counts below rely on the backend holding nothing
    // but what the test itself inserts.
    void init() { LocalBackend::instance().reset(); }

    void theSettingsRowOpensThePageOfOnlyTheUsersOwnWriting()
    {
        Writers writers;
        auto *settings = new hl::SettingScreen(hl::test::providers());
        PageHost host(settings);
        // The row is looked up again on each poll, as it may appear only once the settings page
        // has loaded.
        QTRY_VERIFY(settings->row(QStringLiteral("내가 쓴 글 목록")));
        QTest::mouseClick(settings->row(QStringLiteral("내가 쓴 글 목록")), Qt::LeftButton);
        MyPostsScreen *screen = openedScreen(*settings);
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("myPostsName"))->text(), QStringLiteral("alice"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("myPostsEmail"))->text(), aliceEmail);

        // Her anonymous post and comment are hers too: listed, marked and counted.
        const MyPostsCardsModel &posts = *screen->grid(MyPostsScreen::PostsTab)->cards();
        QTRY_COMPARE(cardValues(posts, MyPostsCardsModel::TitleRole),
                     QStringList({QStringLiteral("앨리스 익명 글"), QStringLiteral("앨리스 공개 글")}));
        QCOMPARE(cardValues(posts, MyPostsCardsModel::AnonymousRole),
                 QStringList({QStringLiteral("true"), QStringLiteral("false")}));
        QCOMPARE(
            cardValues(posts, MyPostsCardsModel::TextRole),
            QStringList({QStringLiteral("앨리스 익명 글 본문\n"), QStringLiteral("앨리스 공개 글 본문\n")}));
        const MyPostsCardsModel &comments = *screen->grid(MyPostsScreen::CommentsTab)->cards();
        // Comments run oldest first, unlike the other two lists: the one from 15 minutes ago comes
        // before the one from 12 minutes ago. Tests that pick a comment card by row depend on
        // this.
        QTRY_COMPARE(cardValues(comments, MyPostsCardsModel::TextRole),
                     QStringList({QStringLiteral("첫 댓글"), QStringLiteral("익명 댓글")}));
        // The target of a comment card is the post it was written on, whoever wrote that post:
        // bob's for the first, alice's public one for the second.
        QCOMPARE(cardValues(comments, MyPostsCardsModel::TargetRole),
                 QStringList({writers.bobPost, writers.alicePosts.at(0)}));
        const MyPostsCardsModel &requests = *screen->grid(MyPostsScreen::MergeRequestsTab)->cards();
        QTRY_COMPARE(cardValues(requests, MyPostsCardsModel::TitleRole),
                     QStringList({QStringLiteral("거절된 요청"), QStringLiteral("열린 요청")}));
        QCOMPARE(cardValues(requests, MyPostsCardsModel::StatusRole),
                 QStringList({QStringLiteral("rejected"), QStringLiteral("open")}));
        // No request here is withdrawn; the check only holds that this status shares the colour of
        // a rejected one. It compares rgb() because QColor's own equality also takes into account
        // how a colour was specified.
        QCOMPARE(hl::MyPostsCardDelegate::statusColour(QStringLiteral("rejected")).rgb(),
                 hl::MyPostsCardDelegate::statusColour(QStringLiteral("withdrawn")).rgb());

        // The tables hold 4 posts, 3 comments and 3 requests in total, so a count of 2 in each tab
        // also proves that bob's rows are left out.
        QTRY_COMPARE(screen->counterText(MyPostsScreen::PostsTab), QStringLiteral("2"));
        QCOMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("2"));
        QCOMPARE(screen->counterText(MyPostsScreen::MergeRequestsTab), QStringLiteral("2"));

        const QRect cardPlace = screen->grid(MyPostsScreen::PostsTab)->visualRect(posts.index(0));
        QTRY_VERIFY(cardPlace.isValid());
        hl::test::checkedScreenshot(*screen, QStringLiteral("my_posts_posts.png"),
                                    QStringLiteral("내가 쓴 글 목록"));
        // The Tab values double as positions in the tab bar, so reordering one without the other
        // would open the wrong list.
        screen->tabs()->setCurrentIndex(MyPostsScreen::MergeRequestsTab);
        const QString problem = hl::test::checkedScreenshot(*screen, QStringLiteral("my_posts_requests.png"),
                                                            QStringLiteral("내가 쓴 글 목록"));
        // The returned text is empty when the picture passed its checks and otherwise says what
        // was wrong.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void aUserWhoWroteNothingSeesEmptyTabsAndZeroes()
    {
        hl::test::createAccount(aliceEmail, QStringLiteral("alice"));
        AppSession app;
        app.signIn(aliceEmail);
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        QTRY_COMPARE(screen->listMessage(MyPostsScreen::MergeRequestsTab),
                     QStringLiteral("No merge requests found"));
        // Each list loads on its own, and its counter shows "-" until it has.
        QTRY_COMPARE(screen->counterText(MyPostsScreen::PostsTab), QStringLiteral("0"));
        QTRY_COMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("0"));
        QTRY_COMPARE(screen->counterText(MyPostsScreen::MergeRequestsTab), QStringLiteral("0"));
        // Checked after the counters have reached "0", because a list that is still loading could
        // have no rows either.
        QCOMPARE(screen->grid(MyPostsScreen::PostsTab)->cards()->rowCount(), 0);
        QCOMPARE(screen->grid(MyPostsScreen::CommentsTab)->cards()->rowCount(), 0);
    }

    // The counters count what the tabs list, as the lists change and when the page opens again: two
    // comments written in another window, then one that went with the post its author deleted.
    void theCountersFollowTheLists()
    {
        Writers writers;
        auto *screen = new MyPostsScreen(hl::test::providers());
        // Held by pointer so that the test can close the page halfway through and open another
        // one.
        auto host = std::make_unique<PageHost>(screen);
        const MyPostsCardsModel &comments = *screen->grid(MyPostsScreen::CommentsTab)->cards();
        QTRY_COMPARE(comments.rowCount(), 2);
        QTRY_COMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("2"));

        // Written by SQL and not through the page, so the open page has to learn of the change
        // from the backend. Two more rows take the list from 2 to 4.
        insertComment(writers.aliceId, writers.alicePosts.at(1), QStringLiteral("다른 창에서 쓴 댓글"), false,
                      1);
        insertComment(writers.aliceId, writers.bobPost, QStringLiteral("하나 더"), true, 0);
        QTRY_COMPARE(comments.rowCount(), 4);
        QTRY_COMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("4"));

        // Two of alice's four comments, "첫 댓글" and "하나 더", are on bob's post and disappear with
        // it, which leaves the two on her own posts.
        LocalBackend::instance().sql(QStringLiteral("delete from public.boards where id = $1"),
                                     {writers.bobPost});
        QTRY_COMPARE(comments.rowCount(), 2);
        QTRY_COMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("2"));

        // The first page ends here. `comments` refers to that page's model, so the checks below go
        // through the new screen instead.
        host.reset();
        // Added while no page is open, so the third post can be found only by a fresh load: 2 + 1
        // = 3.
        insertPost(writers.aliceId, QStringLiteral("새 글"), false, 0);
        screen = new MyPostsScreen(hl::test::providers());
        host = std::make_unique<PageHost>(screen);
        QTRY_COMPARE(screen->grid(MyPostsScreen::PostsTab)->cards()->rowCount(), 3);
        QTRY_COMPARE(screen->counterText(MyPostsScreen::PostsTab), QStringLiteral("3"));
        // Each tab's list loads on its own: a counter shows "-" until its list is there.
        QTRY_COMPARE(screen->counterText(MyPostsScreen::CommentsTab), QStringLiteral("2"));
        QTRY_COMPARE(screen->counterText(MyPostsScreen::MergeRequestsTab), QStringLiteral("2"));
    }

    void aMergeRequestCardOpensTheRequestersViewAndAWithdrawalRecounts()
    {
        Writers writers;
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        // The tab has to be current before a card in it is clicked, since the click needs a
        // visible grid with its cards laid out.
        screen->tabs()->setCurrentIndex(MyPostsScreen::MergeRequestsTab);
        hl::MyPostsGrid &grid = *screen->grid(MyPostsScreen::MergeRequestsTab);
        QTRY_COMPARE(grid.cards()->rowCount(), 2);
        QTRY_COMPARE(screen->counterText(MyPostsScreen::MergeRequestsTab), QStringLiteral("2"));

        // Row 1 is the open request, the older of the two.
        clickCardButton(grid, 1);
        hl::SimpleMergeScreen *merge = nullptr;
        // The assignment is part of the polled condition, so the screen is searched for again
        // until it exists, and `merge` is set once the wait succeeds.
        QTRY_VERIFY((merge = screen->findChild<hl::SimpleMergeScreen *>()) && merge->isVisible());
        QCOMPARE(merge->findChild<QLabel *>(QStringLiteral("screenTitle"))->text(),
                 QStringLiteral("머지 요청 상세"));

        QTest::mouseClick(merge->deleteButton(), Qt::LeftButton);
        // The dialog is answered by the same test that opened it, so the click above must return
        // while it is still open; a dialog that blocked inside the click would leave nobody to
        // press its button.
        QDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = merge->findChild<QDialog *>(QStringLiteral("confirmDeleteDialog"))) &&
                    confirm->isVisible());
        QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        // The counters are computed again once the request is gone, and the list follows.
        QTRY_COMPARE(screen->counterText(MyPostsScreen::MergeRequestsTab), QStringLiteral("1"));
        // Asks the table itself, so that a card merely hidden, or a request only given another
        // status, would not pass.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.merge_requests where id = $1"),
                     {writers.aliceRequests.at(1)}),
                 QStringLiteral("0"));
        QTRY_COMPARE(cardValues(*grid.cards(), MyPostsCardsModel::TitleRole),
                     QStringList({QStringLiteral("거절된 요청")}));
    }

    void aCardOfAPostOrCommentHandsOnThePostStillThere_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        // Row 1 is the public post, the older of alice's two.
        QTest::newRow("a post") << int(MyPostsScreen::PostsTab) << 1 << QStringLiteral("앨리스 공개 글");
        QTest::newRow("a comment on someone else's post")
            << int(MyPostsScreen::CommentsTab) << 0 << QStringLiteral("밥의 글");
        // An empty title marks the case in which the post is deleted first and nothing may open.
        // The comment in row 1 is on alice's public post.
        QTest::newRow("a comment on a post deleted meanwhile")
            << int(MyPostsScreen::CommentsTab) << 1 << QString();
    }

    void aCardOfAPostOrCommentHandsOnThePostStillThere()
    {
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(QString, title);
        Writers writers;
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        QTRY_COMPARE(screen->grid(MyPostsScreen::CommentsTab)->cards()->rowCount(), 2);
        QTRY_COMPARE(screen->grid(MyPostsScreen::PostsTab)->cards()->rowCount(), 2);
        // The id is read before any deletion, because the card of a deleted post's comment may
        // leave the list and take its target with it.
        const QString target = screen->grid(MyPostsScreen::Tab(tab))
                                   ->cards()
                                   ->index(row)
                                   .data(MyPostsCardsModel::TargetRole)
                                   .toString();
        if (title.isEmpty())
            LocalBackend::instance().sql(QStringLiteral("delete from public.boards where id = $1"), {target});
        QStringList opened;
        connect(screen, &MyPostsScreen::postOpened, this,
                [&opened](const hl::BoardModel &post) { opened.append(post.title); });
        // A QCoro task starts running at once. It is kept rather than awaited here, because it
        // ends only after the dialog closes and the test still has to inspect and close that
        // dialog.
        QCoro::Task<void> opening = screen->openPost(target, false, std::nullopt);
        if (title.isEmpty()) {
            // With the post gone no dialog holds the task open, so it can be awaited straight
            // away, and it must end without an exception.
            hl::test::waitFor(std::move(opening));
            QVERIFY(opened.isEmpty());
            QVERIFY(!screen->window()->findChild<hl::BoardDetailScreen *>());
            return;
        }
        // The post opens in its detail dialog, which the task waits for.
        hl::BoardDetailScreen *detail = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            detail = screen->window()->findChild<hl::BoardDetailScreen *>();
            return detail && detail->isVisible();
        }));
        // Comparing the whole list also proves that the signal came exactly once.
        QCOMPARE(opened, QStringList({title}));
        const QList<QLabel *> labels = detail->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [&title](const QLabel *label) { return label->text() == title; }));
        // Laid over the page, not a window of its own: a press beside it closes it.
        QWidget *outside = detail->parentWidget();
        QVERIFY(outside && outside != screen && !detail->isWindow());
        QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(5, 5));
        hl::test::waitFor(std::move(opening));
        // Polled because the dialog object may be deleted a little after the task has finished.
        QTRY_VERIFY(!screen->window()->findChild<hl::BoardDetailScreen *>());
    }

    // A list the backend refuses says why in place of its cards, instead of loading for ever.
    void aRefusedListSaysSo_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("lead");
        QTest::newRow("posts") << QStringLiteral("public.board_posts") << int(MyPostsScreen::PostsTab)
                               << MyPostsScreen::postsFailedLead;
        QTest::newRow("comments") << QStringLiteral("public.board_comments")
                                  << int(MyPostsScreen::CommentsTab) << MyPostsScreen::commentsFailedLead;
    }

    void aRefusedListSaysSo()
    {
        QFETCH(QString, relation);
        QFETCH(int, tab);
        QFETCH(QString, lead);
        Writers writers;
        // Taken away before the page is created, so the very first load of this list is refused.
        // The object has to stay alive for the whole check, as the refusal lasts as long as it
        // does.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), relation);
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        // Compares only the start, since the reason for the failure follows the lead.
        QTRY_VERIFY(screen->listMessage(MyPostsScreen::Tab(tab)).startsWith(lead));
    }

    // The settings page (with the error's text) and this one (in its own words), whose signed-in
    // user's profile cannot be read, say so in place of their content with "다시 시도"; reading again while
    // it still fails says so again, and once the backend answers the page comes up.
    void aPageWhoseProfileCannotBeReadOffersToTryAgain_data()
    {
        QTest::addColumn<bool>("myPosts");
        QTest::newRow("settings") << false;
        QTest::newRow("my posts") << true;
    }

    void aPageWhoseProfileCannotBeReadOffersToTryAgain()
    {
        QFETCH(bool, myPosts);
        const QString aliceId = hl::test::createAccount(aliceEmail, QStringLiteral("alice"));
        AppSession app;
        app.signIn(aliceEmail);
        // An optional lets the test end the refusal midway with reset(); in_place builds the
        // object directly inside it from the two arguments.
        std::optional<hl::test::RefusedPrivilege> refused(std::in_place, QStringLiteral("select"),
                                                          QStringLiteral("public.users"));
        QWidget *page = nullptr;
        // The two pages are of different classes, so the common steps reach them through these
        // functions. `failure` asks the page anew on each call, because a retry may replace the
        // view or remove it, and a stored pointer could then dangle.
        std::function<hl::LoadFailedView *()> failure;
        std::function<bool()> shown;
        QString text;
        if (myPosts) {
            auto *screen = new MyPostsScreen(hl::test::providers());
            page = screen;
            failure = [screen] {
                return screen->shownFailure();
            };
            shown = [screen] {
                return screen->showsPage();
            };
            text = MyPostsScreen::unreadText;
        } else {
            auto *screen = new hl::SettingScreen(hl::test::providers());
            page = screen;
            failure = [screen] {
                return screen->shownFailure();
            };
            shown = [screen] {
                // The row is null until the settings have loaded, so it is tested before its
                // visibility.
                const hl::SettingsRow *posts = screen->row(QStringLiteral("내가 쓴 글 목록"));
                return posts && posts->isVisible();
            };
            // The settings page words the failure as the error itself does.
            text = QStringLiteral("permission denied");
        }
        PageHost host(page);
        QTRY_VERIFY_WITH_TIMEOUT(failure(), 10000);
        // This page has fixed words of its own and must match exactly; the settings page shows the
        // error's text, where the expected words are only a part.
        QVERIFY2(myPosts ? failure()->text() == text : failure()->text().contains(text),
                 qPrintable(failure()->text()));
        QVERIFY(failure()->retryButton()->isVisible());
        const QString problem = hl::test::checkedScreenshot(
            *page, myPosts ? QStringLiteral("my_posts_unread.png") : QStringLiteral("settings_unread.png"),
            hl::LoadFailedView::retryText);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        int profileChanges = 0;
        // Counts changes of the profile from here on, leaving out the first load. The subscription
        // is declared after the counter it updates, so it is destroyed first.
        const hl::Subscription profile =
            hl::test::providers().watch(hl::usersProvider(aliceId), [&profileChanges] { ++profileChanges; });
        failure()->retryButton()->click();
        QTRY_COMPARE(profileChanges, 2); // loading, then the same refusal
        // Meaningful only after both changes have been seen: straight after the click the view of
        // the first failure could still be standing.
        QVERIFY(failure());

        // Ends the refusal before the second retry, which therefore has to bring up the content.
        refused.reset();
        failure()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        QVERIFY(!failure());
    }

    // A post that cannot be fetched says so in the page's message bar; nothing opens.
    void aRefusedPostSaysSo()
    {
        Writers writers;
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        hl::MyPostsGrid &posts = *screen->grid(MyPostsScreen::PostsTab);
        QTRY_COMPARE(posts.cards()->rowCount(), 2);
        // Refused only after the list has loaded, so the cards are there to click and just the
        // fetch of the post itself fails.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.board_posts"));
        clickCardButton(posts, 0);
        QTRY_VERIFY2(hl::test::messageBarText(screen->window()).startsWith(MyPostsScreen::openFailedLead),
                     qPrintable(hl::test::messageBarText(screen->window())));
        // Checked once the message has appeared, when the attempt to open the post is known to
        // have failed.
        QVERIFY(!screen->window()->findChild<hl::BoardDetailScreen *>());
    }

    void aCommentFromACommentCardGoesOutAsThatCommentWas_data()
    {
        // bob's post (anonymous under `postAlias` when given) and alice's comment on it (anonymous under
        // `commentAlias` when `commentAnonymous`); what alice's next comment from the card is stored as.
        QTest::addColumn<QString>("postAlias");
        QTest::addColumn<bool>("commentAnonymous");
        QTest::addColumn<QString>("commentAlias");
        QTest::addColumn<QString>("stored");
        // The plain literals become QString values through QTestData's overload for const char *,
        // so they fit the QString columns. The expected texts have the form that commentAsStored
        // returns.
        QTest::newRow("signed, on bob's anonymous post") << "Ghost" << false << ""
                                                         << "false|";
        QTest::newRow("anonymous, on bob's signed post") << "" << true << "Shade"
                                                         << "true|Shade";
        QTest::newRow("anonymous, on bob's anonymous post") << "Ghost" << true << "Shade"
                                                            << "true|Shade";
    }

    // The post on a comment's card may be someone else's: alice's comment from there never takes on
    // the post's anonymity or alias, only what she chose for the comment on the card.
    void aCommentFromACommentCardGoesOutAsThatCommentWas()
    {
        QFETCH(QString, postAlias);
        QFETCH(bool, commentAnonymous);
        QFETCH(QString, commentAlias);
        QFETCH(QString, stored);
        const QString aliceId = hl::test::createAccount(aliceEmail, QStringLiteral("alice"));
        const QString bobId = hl::test::createAccount(bobEmail, QStringLiteral("bob"));
        // A given alias makes the post anonymous. insertPost has no parameter for the alias
        // itself, so the update below adds it and turns an empty one into NULL. For the first row
        // this gives an anonymous post by "Ghost" with a signed comment on it, and the reply must
        // be stored as "false|".
        const QString postId = insertPost(bobId, QStringLiteral("밥의 글"), !postAlias.isEmpty(), 20);
        LocalBackend::instance().sql(
            QStringLiteral("update public.boards set anonymous_name = nullif($2, '') where id = $1"),
            {postId, postAlias});
        insertComment(aliceId, postId, QStringLiteral("earlier"), commentAnonymous, 10, commentAlias);
        AppSession app;
        app.signIn(aliceEmail);
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        screen->tabs()->setCurrentIndex(MyPostsScreen::CommentsTab);
        hl::MyPostsGrid &comments = *screen->grid(MyPostsScreen::CommentsTab);
        QTRY_COMPARE(comments.cards()->rowCount(), 1);

        clickCardButton(comments, 0);
        hl::BoardDetailScreen *detail = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            detail = screen->window()->findChild<hl::BoardDetailScreen *>();
            return detail && detail->isVisible();
        }));
        // Looked up inside the input area for new comments, so a text field elsewhere in the
        // dialog would not be picked by mistake.
        auto *field = detail->findChild<hl::CommentInputOnly *>()->findChild<hl::CommentTextField *>();
        QVERIFY(field);
        field->setPlainText(QStringLiteral("later"));
        // Return sends the comment instead of starting a new line.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(commentAsStored(aliceEmail, QStringLiteral("later")), stored);
        // bob reads it as alice wrote it too.
        QCOMPARE(commentAsStored(bobEmail, QStringLiteral("later")), stored);
        // Opening a post waits for its dialog, so the dialog is closed here and not left open
        // while the page is torn down.
        detail->reject();
    }

    // A post written anonymously opens from its card with its own mode and alias, whatever the board's
    // mode is now: commenting on it from this page keeps the writer hidden.
    void anAnonymousPostOpensUnderItsAlias()
    {
        Writers writers;
        const QString postId = writers.alicePosts.at(1);
        // insertPost made this post anonymous but without a name; the alias is what the new
        // comment is expected to carry over.
        LocalBackend::instance().sql(
            QStringLiteral("update public.boards set anonymous_name = '달빛' where id = $1"), {postId});
        auto *screen = new MyPostsScreen(hl::test::providers());
        PageHost host(screen);
        hl::MyPostsGrid &posts = *screen->grid(MyPostsScreen::PostsTab);
        // Makes sure row 0 is the anonymous post before it is clicked. value(0) gives an empty
        // string while the list is still empty, where at(0) would be out of range.
        QTRY_COMPARE(cardValues(*posts.cards(), MyPostsCardsModel::TargetRole).value(0), postId);
        clickCardButton(posts, 0);
        hl::BoardDetailScreen *detail = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            detail = screen->window()->findChild<hl::BoardDetailScreen *>();
            return detail && detail->isVisible();
        }));
        auto *field = detail->findChild<hl::CommentInputOnly *>()->findChild<hl::CommentTextField *>();
        field->setPlainText(QStringLiteral("내 글에 단 댓글"));
        QTest::keyClick(field, Qt::Key_Return);

        // concat_ws leaves out nulls, so an anonymous comment without a name would read just
        // "true" and fail the comparison with "true|달빛".
        const QString stored =
            QStringLiteral("select concat_ws('|', is_anonymous::text, anonymous_name) from public.comments "
                           "where board_id = $1 and content = '내 글에 단 댓글'");
        // Polled because the comment is sent asynchronously; the comparison cannot match until its
        // row exists.
        QTRY_COMPARE(LocalBackend::instance().sqlValue(stored, {postId}), QStringLiteral("true|달빛"));
        detail->reject();
    }
};

HL_REGISTER_TEST(MyPostsScreenTest);
#include "tst_my_posts_screen.moc"
