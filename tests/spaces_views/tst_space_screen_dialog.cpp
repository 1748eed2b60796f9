/*
 * Runs the space picker dialog against the local backend and checks what its tabs show, how a
 * search narrows them, what a selection keeps and what a deletion removes. Each test creates
 * spaces as one of the fixture's two users, opens the picker, and waits for the first tab to fill
 * before it clicks or searches. Cards are rows of a model, not widgets, so the tests address them
 * by tab index and space id and click at points inside the card. The chosen ids live in one shared
 * list, which the tests compare with the cards, the count label and the rows left in the database.
 */
#include "features/spaces/view_models/space_selection.h"
#include "features/spaces/views/space_card_delegate.h"
#include "features/spaces/views/space_card_screen.h"
#include "features/spaces/views/space_cards_model.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "picker_fixture.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using hl::SpaceCardDelegate;
using hl::SpaceCardsModel;
using hl::SpaceScreenDialog;
using hl::test::cardInView;
using hl::test::cardOf;
using hl::test::clickCard;
using hl::test::hoverCard;
using hl::test::PickerFixture;
using hl::test::shownIn;
using hl::test::showsDelete;
using hl::test::TestSpace;

namespace {

// The longest wait for anything that comes from the backend. The QTRY macros poll and go on as
// soon as the condition holds, so a passing run does not spend this time.
constexpr int liveTimeoutMs = 20000;
// Tab positions as tabView() takes them. Spaces of category "법률" shared by the other user turn up
// at index 2.
constexpr int ownTab = 0;
constexpr int lawTab = 2;

// A hidden label reads as an empty string, so comparing with QString() checks that no count is on
// show, whatever text the label still holds. The label is found by object name and used without a
// null check, so that name must exist in the dialog.
QString countText(SpaceScreenDialog &picker)
{
    const auto *count = picker.findChild<QLabel *>(QStringLiteral("spaceSelectionCount"));
    return count->isHidden() ? QString() : count->text();
}

// isHidden() reports whether the button itself was hidden, and does not depend on its window being
// on screen, as isVisible() would.
bool useShown(SpaceScreenDialog &picker)
{
    return !picker.findChild<QPushButton *>(QStringLiteral("spaceUseButton"))->isHidden();
}

// Where a part of a card is, from the card's top left corner.
QPoint partOfCard(SpaceCardDelegate::Part part)
{
    // The card is placed at 0,0, so the centre of the part is already an offset within the card,
    // the form clickCard() is given.
    return SpaceCardDelegate::partRect(
               part, QRect(0, 0, SpaceCardDelegate::cardWidth, SpaceCardDelegate::cardHeight))
        .center();
}

// A place on a card that is none of its buttons: its description.
const QPoint onTheCard(SpaceCardDelegate::cardWidth / 2, 70);

// Counts the rows of a tab that stand for a space, in view or not. The row that offers to create a
// space sits in the same model and adds 0, so three spaces and that row give 3. A row without the
// role reads as false and counts as a space.
int spaceCardCount(SpaceScreenDialog &picker, int tab)
{
    const QAbstractItemModel &cards = *picker.tabView(tab)->cards()->model();
    int count = 0;
    for (int row = 0; row < cards.rowCount(); ++row)
        count += cards.index(row, 0).data(SpaceCardsModel::CreatesRole).toBool() ? 0 : 1;
    return count;
}

} // namespace

// The space picker over the local backend: tabs, debounced search, selection and deletion.
class SpaceScreenDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Own spaces belong on the first tab whatever their category, and the category tabs list
    // public spaces of others. The space data is complete before the picker opens, so its first
    // load has to show all of it.
    void tabsShowOwnAndSharedSpaces()
    {
        PickerFixture fixture;
        // Public and in the law category, yet owned by the user: the exact comparison on the law
        // tab below fails if it is listed there as well.
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("내 법률 자료"),
                                                       .visibility = QStringLiteral("public"),
                                                       .category = QStringLiteral("법률")});
        const QString law = fixture.other().createSpace({.title = QStringLiteral("판례 모음"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        // Created without a visibility, so it must not reach the law tab even though the category
        // fits.
        fixture.other().createSpace({.title = QStringLiteral("Closed"), .category = QStringLiteral("법률")});
        // A space whose every file failed says so on its card.
        const QString failed = fixture.me().createSpace({.title = QStringLiteral("실패한 자료")});
        fixture.me().addFile(failed, QStringLiteral("failed-file"), QStringLiteral("a.txt"));
        // The status is written straight to the database, as the test has no processing run that
        // could fail. It has to happen before the picker loads.
        hl::test::LocalBackend::instance().sql(
            QStringLiteral("update public.space_files set status = 'error' where file_id = 'failed-file'"));
        SpaceScreenDialog *picker = fixture.openPicker();

        // Two own spaces are expected, the public one and the failed one. The other tabs are read
        // below without a wait of their own, so they must be filled by the time this one is.
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab).size(), 2, liveTimeoutMs);
        QVERIFY(shownIn(*picker, ownTab).contains(mine));
        QCOMPARE(cardOf(*picker, ownTab, failed).data(SpaceCardsModel::FailureRole).toString(),
                 QStringLiteral("처리 실패"));
        // A space without a failed file has an empty failure text, so the message above belongs to
        // that one card and not to the whole tab.
        QCOMPARE(cardOf(*picker, ownTab, mine).data(SpaceCardsModel::FailureRole).toString(), QString());
        QCOMPARE(shownIn(*picker, lawTab), QStringList{law});
        QCOMPARE(shownIn(*picker, 1), QStringList());
        // An empty category shows a message in place of cards.
        QCOMPARE(picker->tabView(1)->findChild<QLabel *>(QStringLiteral("spaceTabMessage"))->text(),
                 QStringLiteral("이 카테고리에 공유된 공간이 없습니다."));

        // The owner under each card: the initial of the user name, then the name.
        QTRY_COMPARE_WITH_TIMEOUT(
            cardOf(*picker, ownTab, mine).data(SpaceCardsModel::OwnerNameRole).toString(),
            QStringLiteral("minji"), liveTimeoutMs);
        // "minji" gives "M", so the initial is put in upper case. There is no second wait: once
        // the name is known the letter has to be there too.
        QCOMPARE(cardOf(*picker, ownTab, mine).data(SpaceCardsModel::OwnerLetterRole).toString(),
                 QStringLiteral("M"));
        // The helper returns a description of what is wrong, and an empty string when nothing is,
        // so its result doubles as the failure message.
        const QString problem = hl::test::checkedScreenshot(*picker, QStringLiteral("space_picker.png"),
                                                            QStringLiteral("공간 만들기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // "ALP" has to match without regard to case, in the title "Alpha notes" and in the description
    // "about ALPINE", and leave out "Gamma". The filter may act only after a pause in the typing.
    void searchWaitsForTheTypingToStop()
    {
        PickerFixture fixture;
        const QString alpha = fixture.me().createSpace({.title = QStringLiteral("Alpha notes")});
        const QString beta = fixture.me().createSpace(
            {.title = QStringLiteral("Beta"), .description = QStringLiteral("about ALPINE")});
        const QString gamma = fixture.me().createSpace({.title = QStringLiteral("Gamma")});
        SpaceScreenDialog *picker = fixture.openPicker();
        // Watches the model from here on and reports inconsistent row changes as test failures. It
        // is attached before the load and the searches, since it can only check changes that
        // happen while it exists.
        QAbstractItemModelTester tester(picker->tabView(ownTab)->cards()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab).size(), 3, liveTimeoutMs);

        auto *search = picker->findChild<QLineEdit *>(QStringLiteral("spaceSearch"));
        QTest::keyClicks(search, QStringLiteral("ALP"));
        // Started after keyClicks() has sent all three keys, so it measures from the last key and
        // not from the first.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        // Right after the last key the query is still empty and all three cards remain, which
        // shows that no single key started a search.
        QCOMPARE(picker->searchQuery(), QString());
        QCOMPARE(shownIn(*picker, ownTab).size(), 3);

        QTRY_COMPARE(picker->searchQuery(), QStringLiteral("ALP"));
        // The timer may fire a little early (coarse), never a keystroke's worth.
        QVERIFY2(sinceLastKey.elapsed() >= 280, qPrintable(QString::number(sinceLastKey.elapsed())));
        // Read without a wait: the cards must change together with the query.
        QCOMPARE(shownIn(*picker, ownTab), (QStringList{alpha, beta}));
        // A space that does not match leaves the model altogether and has no index. The count then
        // makes sure that only the two matching rows are left.
        QVERIFY(!cardOf(*picker, ownTab, gamma).isValid());
        QCOMPARE(spaceCardCount(*picker, ownTab), 2);

        // clear() emits textChanged() but not textEdited(), so the search must not depend on the
        // latter. Clearing goes through the same delay, hence the wait below.
        search->clear();
        QTRY_COMPARE(shownIn(*picker, ownTab), (QStringList{alpha, beta, gamma}));
        // Every space is back on a card of its own, drawn with its own title.
        const QStringList titles{QStringLiteral("Alpha notes"), QStringLiteral("Beta"),
                                 QStringLiteral("Gamma")};
        const QStringList ids{alpha, beta, gamma};
        QCOMPARE(spaceCardCount(*picker, ownTab), 3);
        for (int i = 0; i < ids.size(); ++i) {
            const QModelIndex card = cardOf(*picker, ownTab, ids.at(i));
            // Being back in the model is not enough: each card must also be laid out inside the
            // visible part of the list.
            QVERIFY(card.isValid() && cardInView(*picker, ownTab, ids.at(i)));
            QCOMPARE(card.data(SpaceCardsModel::IdRole).toString(), ids.at(i));
            QCOMPARE(card.data().toString(), titles.at(i));
        }
    }

    // The selection is one list shared by the provider, the picker and its callers. This test
    // follows that list through opening, clicking, searching and accepting.
    void selectionIsCountedAndReturnedInTheOrderChosen()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine")});
        const QString law = fixture.other().createSpace({.title = QStringLiteral("Law"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        // Reading the provider gives a shared pointer, so kept shows each later change made in
        // place without another read.
        const std::shared_ptr<QStringList> kept = fixture.me().providers().read(hl::selectedSpaceIdsProvider);
        // Without an entry to begin with, the check that opening empties the list would prove
        // nothing.
        kept->append(QStringLiteral("an earlier choice"));

        SpaceScreenDialog *picker = fixture.openPicker();
        // Opening empties the list every caller keeps.
        QVERIFY(kept->isEmpty());
        // Compares the pointers and not the contents. The picker has to work on the very list that
        // others hold; a new list would leave them with the old one.
        QCOMPARE(picker->selectedSpaceIds().get(), kept.get());
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);
        QCOMPARE(countText(*picker), QString());
        QVERIFY(!useShown(*picker));

        // A tap on the card of the law tab, then the box of the own card.
        clickCard(*picker, lawTab, law, onTheCard);
        // The law card is chosen first on purpose. Its tab comes after the own tab, so the final
        // order law, mine can come only from the order of the clicks.
        QCOMPARE(countText(*picker), QStringLiteral("1개 선택됨"));
        clickCard(*picker, ownTab, mine, partOfCard(SpaceCardDelegate::CheckBox));
        QCOMPARE(countText(*picker), QStringLiteral("2개 선택됨"));
        QVERIFY(useShown(*picker));
        QVERIFY(cardOf(*picker, ownTab, mine).data(SpaceCardsModel::SelectedRole).toBool());

        // A search that hides a selected space keeps it selected.
        picker->findChild<QLineEdit *>(QStringLiteral("spaceSearch"))->setText(QStringLiteral("zzz"));
        // The wait covers the search delay. With no card left on the own tab, the two ids must
        // come from the list itself and not from the cards on show.
        QTRY_COMPARE(shownIn(*picker, ownTab), QStringList());
        QCOMPARE(*kept, (QStringList{law, mine}));

        picker->findChild<QPushButton *>(QStringLiteral("spaceUseButton"))->click();
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        // Accepting must leave the shared list as it was, since that is where the caller finds the
        // result.
        QCOMPARE(*kept, (QStringList{law, mine}));
        delete picker;
    }

    // shownIn() covers all loaded cards of a tab, while cardInView() asks whether one is inside
    // the visible part. 80 cards are enough that the first and the last are never in view
    // together.
    void farCardsComeIntoViewAsTheListScrolls()
    {
        PickerFixture fixture;
        QStringList ids;
        for (int i = 0; i < 80; ++i)
            ids.append(fixture.me().createSpace({.title = QStringLiteral("공간 %1").arg(i)}));
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), ids, liveTimeoutMs);
        // The layout may come later than the data, so this is polled although the ids have already
        // been compared.
        QTRY_VERIFY(cardInView(*picker, ownTab, ids.first()));
        QVERIFY(!cardInView(*picker, ownTab, ids.last()));

        // To the end of the scroll range, again while the range is still being laid out.
        QScrollBar *scroll = picker->tabView(ownTab)->cards()->verticalScrollBar();
        // The comma expression scrolls again on each poll. A single setValue() could stop at a
        // maximum that grows afterwards, and the last card would never come into view.
        QTRY_VERIFY_WITH_TIMEOUT(
            (scroll->setValue(scroll->maximum()), cardInView(*picker, ownTab, ids.last())), liveTimeoutMs);
        QCOMPARE(cardOf(*picker, ownTab, ids.last()).data(SpaceCardsModel::IdRole).toString(), ids.last());
        QVERIFY(!cardInView(*picker, ownTab, ids.first()));
    }

    // "상세보기" opens the detail view of that card's space over the picker, and selects nothing.
    void detailsOpenTheSpacesDetailView()
    {
        PickerFixture fixture;
        // A second space makes it possible to open the wrong one, which the title and description
        // checks below would show.
        fixture.me().createSpace({.title = QStringLiteral("다른 공간")});
        const QString mine = fixture.me().createSpace(
            {.title = QStringLiteral("연구 자료"), .description = QStringLiteral("실험 기록을 모읍니다")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab).size(), 2, liveTimeoutMs);

        clickCard(*picker, ownTab, mine, partOfCard(SpaceCardDelegate::DetailsButton));
        hl::SpaceCardScreen *details = nullptr;
        // The assignment is part of the polled condition, so details holds the dialog that the
        // last poll found.
        QTRY_VERIFY((details = picker->findChild<hl::SpaceCardScreen *>()) != nullptr);
        QVERIFY(details->isVisible());
        QVERIFY(details->isModal());
        // The title label is waited for separately, with the long limit, because the view can be
        // open before its space has been loaded.
        QTRY_VERIFY_WITH_TIMEOUT(details->findChild<QLabel *>(QStringLiteral("spaceTitle")), liveTimeoutMs);
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("spaceTitle"))->text(),
                 QStringLiteral("연구 자료"));
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("spaceDescription"))->text(),
                 QStringLiteral("실험 기록을 모읍니다"));
        QCOMPARE(*picker->selectedSpaceIds(), QStringList());
        QVERIFY(picker->isVisible());
        details->close();
    }

    // Both clicks land on the same spot, away from the buttons. With nothing selected the count is
    // hidden again and does not read zero.
    void tappingASelectedCardUnselectsIt()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);
        clickCard(*picker, ownTab, mine, onTheCard);
        QCOMPARE(*picker->selectedSpaceIds(), QStringList{mine});
        clickCard(*picker, ownTab, mine, onTheCard);
        QCOMPARE(*picker->selectedSpaceIds(), QStringList());
        QCOMPARE(countText(*picker), QString());
    }

    void onlyOwnCardsOfferDeletionUnderThePointer()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine"),
                                                       .visibility = QStringLiteral("public"),
                                                       .category = QStringLiteral("법률")});
        // The law space of the other user is the counterexample: public and visible, but not this
        // user's to delete.
        const QString law = fixture.other().createSpace({.title = QStringLiteral("Law"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);

        QVERIFY(!showsDelete(*picker, ownTab, mine));
        hoverCard(*picker, ownTab, mine, true);
        QVERIFY(showsDelete(*picker, ownTab, mine));
        hoverCard(*picker, ownTab, mine, false);
        QVERIFY(!showsDelete(*picker, ownTab, mine));

        hoverCard(*picker, lawTab, law, true);
        QVERIFY(!showsDelete(*picker, lawTab, law));
        // Where an own card has its delete button, a shared card is only tapped.
        clickCard(*picker, lawTab, law, partOfCard(SpaceCardDelegate::DeleteButton));
        // The law space stays selected from here to the end, which is why the counts below begin
        // at one.
        QCOMPARE(*picker->selectedSpaceIds(), QStringList{law});
        QVERIFY(!picker->findChild<hl::ConfirmDeleteDialog *>());

        // "취소" deletes nothing.
        hoverCard(*picker, ownTab, mine, true);
        clickCard(*picker, ownTab, mine, partOfCard(SpaceCardDelegate::DeleteButton));
        QTRY_VERIFY(picker->findChild<hl::ConfirmDeleteDialog *>());
        picker->findChild<hl::ConfirmDeleteDialog *>()
            ->findChild<QPushButton *>(QStringLiteral("cancelButton"))
            ->click();
        // Waiting until the dialog is gone also matters for later: the next findChild() must find
        // the second dialog and not this one.
        QTRY_VERIFY(!picker->findChild<hl::ConfirmDeleteDialog *>());
        // Asks the database itself, so a card that merely stayed on show would not pass. Both
        // spaces, mine and law, are still there.
        QCOMPARE(
            hl::test::LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
            QStringLiteral("2"));

        // "삭제" deletes the space, and its card goes, and with it its place in the choice.
        clickCard(*picker, ownTab, mine, partOfCard(SpaceCardDelegate::CheckBox));
        // The law space chosen by the earlier click and the own space make two.
        QCOMPARE(countText(*picker), QStringLiteral("2개 선택됨"));
        clickCard(*picker, ownTab, mine, partOfCard(SpaceCardDelegate::DeleteButton));
        QTRY_VERIFY(picker->findChild<hl::ConfirmDeleteDialog *>());
        picker->findChild<hl::ConfirmDeleteDialog *>()
            ->findChild<QPushButton *>(QStringLiteral("deleteButton"))
            ->click();
        // The card goes only when the deletion has come back from the backend, hence the long
        // limit. The row count, the selection and the label are then expected to agree at once.
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList(), liveTimeoutMs);
        QCOMPARE(
            hl::test::LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
            QStringLiteral("1"));
        QCOMPARE(*picker->selectedSpaceIds(), QStringList{law});
        QCOMPARE(countText(*picker), QStringLiteral("1개 선택됨"));
    }
};

HL_REGISTER_TEST(SpaceScreenDialogTest);
#include "tst_space_screen_dialog.moc"
