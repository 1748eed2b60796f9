/*
 * Drives the real board window against a local backend and checks what the user would see. Posts
 * are seeded by SQL, a `BoardPage` then opens the screen for one signed-in user, and the tests act
 * through clicks, typed text and tab changes. Loading is asynchronous, so a test first waits for
 * the expected row count and only then reads other roles or clicks a card. Rows must be seeded
 * before the page is built for the first load to include them.
 */
#include "features/board/models/board_model.h"
#include "features/board/view_models/anonymous_notifier.h"
#include "features/board/view_models/board_clock.h"
#include "features/board/views/anonymous_name_dialog.h"
#include "features/board/views/board_card_delegate.h"
#include "features/board/views/board_cards_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/board_post_dialog.h"
#include "features/board/views/boarding_screen.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/board/board_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using hl::BoardCardsModel;
using hl::BoardingScreen;
using hl::test::BoardUser;
using hl::test::LocalBackend;

namespace {

// An upper limit for waits on the backend, in milliseconds. The QTRY macros poll and go on as soon
// as their condition holds, so a large value costs time only when a test fails.
constexpr int pageTimeoutMs = 20000;

// Stores a post as its author would, `minutesAgo` before now.
QString seedPost(const QString &authorId, int gallery, const QString &title, int minutesAgo = 0,
                 bool anonymous = false, const QString &body = QStringLiteral("본문"))
{
    // The values are bound as parameters, so titles and bodies need no quoting. The alias 'ghost'
    // is stored only for an anonymous post and is null otherwise. Both timestamps get the same
    // moment, and the new row's id is returned for tests that change the post later.
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.boards (title, board_name, content, creator_id, is_anonymous, "
                       "anonymous_name, created_at, updated_at) "
                       "values ($1, $2, jsonb_build_array(jsonb_build_object('insert', $3::text)), $4, $5, "
                       "case when $5 then 'ghost' end, now() - make_interval(mins => $6), "
                       "now() - make_interval(mins => $6)) returning id"),
        {title, hl::tabs.at(gallery), body, authorId, anonymous, minutesAgo});
}

QStringList column(const QAbstractItemModel &model, int role = Qt::DisplayRole)
{
    // Values are turned into text whatever their type, so a boolean role is compared as "true" or
    // "false".
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

// The board page of `viewer` in a window of its own.
struct BoardPage
{
    // The screen works with the viewer's providers, so the `BoardUser` has to outlive the page.
    // The tests declare the user first, which makes the page go away before it.
    explicit BoardPage(BoardUser &viewer) : screen(std::make_unique<BoardingScreen>(viewer.providers()))
    {
        screen->resize(1300, 900);
        screen->show();
        // The model is looked up by type alone, while the widgets below are found by object name.
        // A missing child gives a null pointer here rather than a failure.
        cards = screen->findChild<QAbstractItemModel *>();
        search = screen->findChild<QLineEdit *>(QStringLiteral("boardSearch"));
        more = screen->findChild<QPushButton *>(QStringLiteral("boardLoadMore"));
        message = screen->findChild<QLabel *>(QStringLiteral("boardMessage"));
        tabs = screen->findChild<QTabBar *>(QStringLiteral("boardTabs"));
    }

    // Owns the window; the raw pointers below are its descendants and become invalid together with
    // it.
    std::unique_ptr<BoardingScreen> screen;
    QAbstractItemModel *cards = nullptr;
    QLineEdit *search = nullptr;
    QPushButton *more = nullptr;
    QLabel *message = nullptr;
    QTabBar *tabs = nullptr;
};

} // namespace

// The board page over the local backend's posts.
class BoardingScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so exact counts
    // of cards or likes start from a fresh backend.
    void init() { LocalBackend::instance().reset(); }

    void cardsShowPostsAndHideAnonymousAuthors()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        // The body starts with two blanks and holds a line break. The expected first text below
        // has lost the blanks but kept the break.
        seedPost(bob.id(), 3, QStringLiteral("삼성전자 실적 발표"), 5, false,
                 QStringLiteral("  영업이익이 예상보다 높게 나왔습니다.\n두 번째 줄"));
        seedPost(bob.id(), 2, QStringLiteral("익명으로 쓴 글"), 60, true);
        // 60 * 24 * 3 minutes are three days, which the time role must show as "3일전".
        seedPost(alice.id(), 4, QStringLiteral("전세 시세 질문"), 60 * 24 * 3);
        BoardPage page(alice);
        QVERIFY(page.cards);

        // Once the three rows are in, the values that come with the posts are compared without
        // waiting. Author names get a wait of their own further down, because they may arrive
        // after the cards.
        QTRY_COMPARE_WITH_TIMEOUT(column(*page.cards).size(), 3, pageTimeoutMs);
        // Home: stock, then real estate, then free.
        QCOMPARE(column(*page.cards),
                 (QStringList{QStringLiteral("삼성전자 실적 발표"), QStringLiteral("전세 시세 질문"),
                              QStringLiteral("익명으로 쓴 글")}));
        QCOMPARE(column(*page.cards, BoardCardsModel::FirstTextRole).first(),
                 QStringLiteral("영업이익이 예상보다 높게 나왔습니다.\n두 번째 줄"));
        // The ages follow the card order, not the seeding order: 5 minutes, 4320 minutes and 60
        // minutes.
        QCOMPARE(column(*page.cards, BoardCardsModel::TimeRole),
                 (QStringList{QStringLiteral("5분전 작성됨"), QStringLiteral("3일전 작성됨"),
                              QStringLiteral("1시간전 작성됨")}));
        // Only the middle card was written by alice, the viewer.
        QCOMPARE(column(*page.cards, BoardCardsModel::MineRole),
                 (QStringList{QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("false")}));
        // The last post is bob's too, but it was stored as anonymous, so his name must give way to
        // the alias.
        QTRY_COMPARE_WITH_TIMEOUT(
            column(*page.cards, BoardCardsModel::AuthorRole),
            (QStringList{QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("ghost")}),
            pageTimeoutMs);

        page.screen->grab(); // lays the grid out before the picture is taken
        // The helper returns a description of what went wrong, and an empty text means the picture
        // passed.
        const QString problem = hl::test::checkedScreenshot(*page.screen, QStringLiteral("board_page.png"),
                                                            QStringLiteral("익명"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void searchPagesAndFollowsTheLatestPosts()
    {
        BoardUser alice(QStringLiteral("alice"));
        // Ten more posts than one page holds, so a second page exists but is not full. Numbers are
        // padded to two digits, as in "Stock tip 07", and post `i` is `i` minutes old.
        for (int i = 0; i < BoardingScreen::pageSize + 10; ++i)
            seedPost(alice.id(), 3, QStringLiteral("Stock tip %1").arg(i, 2, 10, QLatin1Char('0')), i);
        // This title contains "stock" as well, so it would match the later search if it were not
        // deleted. The post after it never matches, which makes pageSize + 12 posts in total.
        const QString doomed = seedPost(alice.id(), 2, QStringLiteral("free stock talk"), 200);
        seedPost(alice.id(), 2, QStringLiteral("weekend plans"), 201);
        BoardPage page(alice);
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), BoardingScreen::pageSize, pageTimeoutMs);
        QVERIFY(page.more->isVisible());

        // A search that matches nothing shows nothing, and says so.
        page.search->setText(QStringLiteral("no such words"));
        // Reaching zero rows also prepares the next step: a full page afterwards can then only
        // come from the new search.
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), 0, pageTimeoutMs);
        QCOMPARE(page.message->text(), QStringLiteral("검색 결과가 없습니다."));

        // A post deleted while the search waits to run never comes back with its result.
        page.search->setText(QStringLiteral("STOCK"));
        // The delete follows the text change at once, without letting the event loop run in
        // between, so the search has not yet run when the row disappears.
        LocalBackend::instance().sql(QStringLiteral("delete from public.boards where id = $1"), {doomed});
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), BoardingScreen::pageSize, pageTimeoutMs);
        // pageSize + 10 titles match, so ten remain to be fetched and the button has to be
        // offered.
        QTRY_VERIFY_WITH_TIMEOUT(page.more->isVisible(), pageTimeoutMs);
        QVERIFY(!column(*page.cards).contains(QStringLiteral("weekend plans")));

        // More keeps the search.
        page.more->click();
        // All remaining matches are in. One row more would mean that the deleted post or "weekend
        // plans" had slipped through.
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), BoardingScreen::pageSize + 10, pageTimeoutMs);
        QCOMPARE(page.search->text(), QStringLiteral("STOCK"));
        // With nothing left to fetch the button must be hidden.
        QVERIFY(!page.more->isVisible());
        QVERIFY(!column(*page.cards).contains(QStringLiteral("free stock talk")));
        for (const QString &title : column(*page.cards))
            QVERIFY2(title.contains(QStringLiteral("stock"), Qt::CaseInsensitive), qPrintable(title));

        // The popular tab is not searched.
        page.tabs->setCurrentIndex(1);
        // The field still says "STOCK" at this point. The list starts again from one page instead
        // of keeping the rows loaded under the previous tab.
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), BoardingScreen::pageSize, pageTimeoutMs);
        page.more->click();
        // pageSize + 12 posts were seeded and one was deleted, leaving pageSize + 11. That number
        // includes "weekend plans", which shows that the search text was ignored.
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), BoardingScreen::pageSize + 11, pageTimeoutMs);
    }

    void aCardOpensItsPostAndThePlusButtonANewOne()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        seedPost(bob.id(), 3, QStringLiteral("열어볼 글"), 5, true);
        BoardPage page(alice);
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), 1, pageTimeoutMs);
        auto *grid = page.screen->findChild<hl::RowView *>(QStringLiteral("boardCards"));
        // `visualRect` is given in viewport coordinates, so the press goes to the viewport and not
        // to the view around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(page.cards->index(0, 0)).center());
        hl::BoardDetailScreen *detail = nullptr;
        // The macro evaluates its condition repeatedly, so the assignment inside it repeats the
        // lookup until the detail exists and leaves the pointer set for the checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT((detail = page.screen->findChild<hl::BoardDetailScreen *>()) != nullptr,
                                 pageTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible(), pageTimeoutMs);
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("postTitleText"))->text(),
                 QStringLiteral("열어볼 글"));
        // The detail must show the alias just as the card does, although bob is the real author.
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("postAuthor"))->text(), QStringLiteral("ghost"));
        // Someone else's post offers no edit.
        QVERIFY(!detail->findChild<QToolButton *>(QStringLiteral("postEdit")));
        // Closes the detail first, so the plus button is pressed with the board in front.
        detail->reject();

        page.screen->findChild<QPushButton *>(QStringLiteral("boardAddPost"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.screen->findChild<hl::BoardAddDialog *>() != nullptr, pageTimeoutMs);
    }

    // The cross and a press beside the post both close its detail.
    void theDetailClosesByItsCrossOrAPressOutside()
    {
        BoardUser alice(QStringLiteral("alice"));
        seedPost(alice.id(), 2, QStringLiteral("닫아볼 글"));
        BoardPage page(alice);
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), 1, pageTimeoutMs);
        auto *grid = page.screen->findChild<hl::RowView *>(QStringLiteral("boardCards"));
        // Both ways of closing run on the same page, so the second round also proves that a card
        // can be opened again after its detail was closed.
        for (const bool byCross : {true, false}) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(page.cards->index(0, 0)).center());
            // Closing may delete the detail. A QPointer turns null in that case, whereas a plain
            // pointer would dangle in the wait below.
            QPointer<hl::BoardDetailScreen> detail;
            QTRY_VERIFY_WITH_TIMEOUT((detail = page.screen->findChild<hl::BoardDetailScreen *>()) &&
                                         detail->isVisible(),
                                     pageTimeoutMs);
            if (byCross) {
                detail->findChild<QToolButton *>(QStringLiteral("postDetailClose"))->click();
            } else {
                // The detail must sit inside a widget other than the board screen itself; that
                // widget receives the press, near its top left corner and away from the post.
                QWidget *outside = detail->parentWidget();
                QVERIFY(outside && outside != page.screen.get());
                QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(5, 5));
            }
            QTRY_VERIFY(detail.isNull() || !detail->isVisible());
            // Being hidden is not enough: a leftover detail would be found by the lookup of the
            // next round, which would then test the old one.
            QTRY_VERIFY(!page.screen->findChild<hl::BoardDetailScreen *>());
        }
    }

    // A like the backend refuses says so in the window, from the card as from the post's detail.
    void aRefusedLikeReachesTheUser_data()
    {
        QTest::addColumn<bool>("fromDetail");
        QTest::newRow("card") << false;
        QTest::newRow("detail") << true;
    }

    void aRefusedLikeReachesTheUser()
    {
        QFETCH(bool, fromDetail);
        BoardUser alice(QStringLiteral("alice"));
        seedPost(alice.id(), 2, QStringLiteral("좋아할 글"));
        BoardPage page(alice);
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), 1, pageTimeoutMs);
        auto *grid = page.screen->findChild<hl::RowView *>(QStringLiteral("boardCards"));
        const QRect card = grid->visualRect(page.cards->index(0, 0));
        // Made only after the card has loaded, so seeding and loading run before it. The named
        // local lives to the end of the test and so covers the click and the final count.
        const hl::test::RefusedPrivilege refused(QStringLiteral("execute"),
                                                 QStringLiteral("function public.toggle_board_like(uuid)"));
        if (fromDetail) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.center());
            hl::BoardDetailScreen *detail = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((detail = page.screen->findChild<hl::BoardDetailScreen *>()) &&
                                         detail->isVisible(),
                                     pageTimeoutMs);
            auto *like = detail->findChild<QToolButton *>(QStringLiteral("postLike"));
            // `click()` does nothing on a disabled button, so without this wait the press could be
            // lost and no message would ever come.
            QTRY_VERIFY_WITH_TIMEOUT(like->isEnabled(), pageTimeoutMs);
            like->click();
        } else {
            // The heart on a card is part of the delegate's painting and not a widget, so its
            // position is computed from the card's rectangle.
            QTest::mouseClick(
                grid->viewport(), Qt::LeftButton, {},
                hl::BoardCardDelegate::partRect(hl::BoardCardDelegate::LikeButton, card).center());
        }
        QLabel *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = page.screen->findChild<QLabel *>(QStringLiteral("messageBarText"))) !=
                                     nullptr,
                                 pageTimeoutMs);
        // Only the fixed beginning is compared; the rest of the message is left open. Both ways of
        // liking must use the same lead.
        QVERIFY2(bar->text().startsWith(hl::BoardDetailScreen::likeFailedLead), qPrintable(bar->text()));
        // The message alone would not prove the refusal, so the table is read too. The value comes
        // back as text, hence "0".
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.like_boards")),
                 QStringLiteral("0"));
    }

    // Turning anonymity on asks for an alias first: the box ticks only once it is given, by Enter as
    // by "확인".
    void theAnonymousBoxTicksOnlyOnceAnAliasIsGiven()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardPage page(alice);
        auto *box = page.screen->findChild<QCheckBox *>(QStringLiteral("boardAnonymousSwitch"));
        box->click();
        hl::AnonymousNameDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page.screen->findChild<hl::AnonymousNameDialog *>()) && dialog->isVisible());
        // A click normally toggles a check box at once. Here it has to stay clear while the dialog
        // is open.
        QVERIFY(!box->isChecked());
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("anonymousNameField"));
        field->setText(QStringLiteral("달빛"));
        // Return is sent to the field itself, so this covers accepting the alias without touching
        // a button.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!page.screen->findChild<hl::AnonymousNameDialog *>());
        QVERIFY(box->isChecked());
        // The tick is not just a state of the widget: the notifier that belongs to this user must
        // hold the same choice.
        QVERIFY(alice.providers().notifier(hl::anonymousProvider)->state().isAnonymous);
    }

    // A card's time counts on while the list stands still: each minute the times are counted again,
    // and only a card whose text changed is redrawn.
    void cardTimesAgeWhileTheListStandsStill()
    {
        BoardUser alice(QStringLiteral("alice"));
        QDateTime now = QDateTime::currentDateTimeUtc();
        // Replaces the clock before the page is built, so its first texts already use it. `now` is
        // captured by reference, so changing the variable later moves the time the cards see.
        alice.providers().overrideWith(
            hl::boardClock, [&now](hl::Ref &) { return std::function<QDateTime()>([&now] { return now; }); });
        seedPost(alice.id(), 2, QStringLiteral("방금 쓴 글"));
        // 60 * 24 * 60 minutes are sixty days, far enough back that a few minutes more do not
        // change the text.
        seedPost(alice.id(), 3, QStringLiteral("오래된 글"), 60 * 24 * 60);
        BoardPage page(alice);
        QTRY_COMPARE_WITH_TIMEOUT(page.cards->rowCount(), 2, pageTimeoutMs);
        // The authors are known, so that their arrival is not taken for a time changing.
        QTRY_COMPARE_WITH_TIMEOUT(column(*page.cards, BoardCardsModel::AuthorRole),
                                  (QStringList{QStringLiteral("alice"), QStringLiteral("alice")}),
                                  pageTimeoutMs);
        // The rows are looked up by title instead of assuming an order. With exactly two rows, 0
        // and 1, the other one is 1 - fresh.
        const int fresh = int(column(*page.cards).indexOf(QStringLiteral("방금 쓴 글")));
        const int old = 1 - fresh;
        const QStringList before = column(*page.cards, BoardCardsModel::TimeRole);
        QVERIFY2(before.at(fresh).startsWith(QStringLiteral("방금")), qPrintable(before.at(fresh)));
        // The spies are created after posts and authors have arrived, so they count just what the
        // timer step causes.
        QSignalSpy changed(page.cards, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(page.cards, &QAbstractItemModel::modelReset);

        auto *times = page.screen->findChild<QTimer *>(QStringLiteral("boardTimes"));
        QVERIFY(times && times->isActive());
        QCOMPARE(times->interval(), 60 * 1000);
        // The post was stored by the database slightly after `now` was read, so its age is a
        // little under 330 seconds. The extra 30 seconds absorb that gap and keep the age above
        // five full minutes.
        now = now.addSecs(5 * 60 + 30);
        // Fires the timer's signal by name instead of waiting a minute. The call is direct within
        // one thread, so the new texts can be read on the next line.
        QVERIFY(QMetaObject::invokeMethod(times, "timeout"));
        const QStringList after = column(*page.cards, BoardCardsModel::TimeRole);
        QVERIFY2(after.at(fresh).startsWith(QStringLiteral("5분")), qPrintable(after.at(fresh)));
        QCOMPARE(after.at(old), before.at(old));
        QCOMPARE(reset.count(), 0);
        // One change signal whose first and last row are both the fresh card: the old card is not
        // included, and the list is not rebuilt.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), fresh);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), fresh);
    }
};

HL_REGISTER_TEST(BoardingScreenTest);
#include "tst_boarding_screen.moc"
