#include "features/spaces/view_models/space_selection.h"
#include "features/spaces/views/space_card.h"
#include "features/spaces/views/space_card_screen.h"
#include "features/spaces/views/space_owner_badge.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "picker_fixture.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using hl::SpaceCard;
using hl::SpaceScreenDialog;
using hl::test::cardOf;
using hl::test::PickerFixture;
using hl::test::shownIn;
using hl::test::TestSpace;

namespace {

constexpr int liveTimeoutMs = 20000;
constexpr int ownTab = 0;
constexpr int lawTab = 2;

QString countText(SpaceScreenDialog &picker)
{
    const auto *count = picker.findChild<QLabel *>(QStringLiteral("spaceSelectionCount"));
    return count->isHidden() ? QString() : count->text();
}

bool useShown(SpaceScreenDialog &picker)
{
    return !picker.findChild<QPushButton *>(QStringLiteral("spaceUseButton"))->isHidden();
}

} // namespace

// The space picker over the local backend: tabs, debounced search, selection and deletion.
class SpaceScreenDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabsShowOwnAndSharedSpaces()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("내 법률 자료"),
                                                       .visibility = QStringLiteral("public"),
                                                       .category = QStringLiteral("법률")});
        const QString law = fixture.other().createSpace({.title = QStringLiteral("판례 모음"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        fixture.other().createSpace({.title = QStringLiteral("Closed"), .category = QStringLiteral("법률")});
        SpaceScreenDialog *picker = fixture.openPicker();

        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);
        QCOMPARE(shownIn(*picker, lawTab), QStringList{law});
        QCOMPARE(shownIn(*picker, 1), QStringList());
        QCOMPARE(picker->tabView(1)->findChild<QLabel *>(QStringLiteral("spaceTabMessage"))->text(),
                 QStringLiteral("이 카테고리에 공유된 공간이 없습니다."));

        // The owner under each card: the initial of the user name, then the name.
        const auto *owner = cardOf(*picker, ownTab, mine)->findChild<hl::SpaceOwnerBadge *>();
        QTRY_COMPARE_WITH_TIMEOUT(owner->shownName(), QStringLiteral("minji"), liveTimeoutMs);
        QCOMPARE(owner->avatarText(), QStringLiteral("M"));
        const QString problem = hl::test::checkedScreenshot(*picker, QStringLiteral("space_picker.png"),
                                                            QStringLiteral("공간 만들기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void searchWaitsForTheTypingToStop()
    {
        PickerFixture fixture;
        const QString alpha = fixture.me().createSpace({.title = QStringLiteral("Alpha notes")});
        const QString beta = fixture.me().createSpace(
            {.title = QStringLiteral("Beta"), .description = QStringLiteral("about ALPINE")});
        const QString gamma = fixture.me().createSpace({.title = QStringLiteral("Gamma")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab).size(), 3, liveTimeoutMs);

        auto *search = picker->findChild<QLineEdit *>(QStringLiteral("spaceSearch"));
        QTest::keyClicks(search, QStringLiteral("ALP"));
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QCOMPARE(picker->searchQuery(), QString());
        QCOMPARE(shownIn(*picker, ownTab).size(), 3);

        QTRY_COMPARE(picker->searchQuery(), QStringLiteral("ALP"));
        // The timer may fire a little early (coarse), never a keystroke's worth.
        QVERIFY2(sinceLastKey.elapsed() >= 280, qPrintable(QString::number(sinceLastKey.elapsed())));
        QCOMPARE(shownIn(*picker, ownTab), (QStringList{alpha, beta}));
        QVERIFY(!cardOf(*picker, ownTab, gamma));
        const QList<SpaceCard *> cards = picker->tabView(ownTab)->findChildren<SpaceCard *>();
        QCOMPARE(std::count_if(cards.begin(), cards.end(), [](SpaceCard *card) { return !card->isHidden(); }),
                 2);

        search->clear();
        QTRY_COMPARE(shownIn(*picker, ownTab), (QStringList{alpha, beta, gamma}));
        // Every space is back on a card of its own, drawn with its own title.
        const QStringList titles{QStringLiteral("Alpha notes"), QStringLiteral("Beta"),
                                 QStringLiteral("Gamma")};
        const QStringList ids{alpha, beta, gamma};
        for (int i = 0; i < ids.size(); ++i) {
            SpaceCard *card = cardOf(*picker, ownTab, ids.at(i));
            QVERIFY(card && !card->isHidden());
            QCOMPARE(card->spaceId(), ids.at(i));
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("spaceTitle"))->text(), titles.at(i));
        }
    }

    void selectionIsCountedAndReturnedInTheOrderChosen()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine")});
        const QString law = fixture.other().createSpace({.title = QStringLiteral("Law"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        const std::shared_ptr<QStringList> kept = fixture.me().providers().read(hl::selectedSpaceIdsProvider);
        kept->append(QStringLiteral("an earlier choice"));

        SpaceScreenDialog *picker = fixture.openPicker();
        // Opening empties the list every caller keeps.
        QVERIFY(kept->isEmpty());
        QCOMPARE(picker->selectedSpaceIds().get(), kept.get());
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);
        QCOMPARE(countText(*picker), QString());
        QVERIFY(!useShown(*picker));

        // A tap on the card of the law tab, then the box of the own card.
        QTest::mouseClick(cardOf(*picker, lawTab, law), Qt::LeftButton, {}, QPoint(200, 130));
        QCOMPARE(countText(*picker), QStringLiteral("1개 선택됨"));
        cardOf(*picker, ownTab, mine)->findChild<QCheckBox *>(QStringLiteral("spaceCheck"))->click();
        QCOMPARE(countText(*picker), QStringLiteral("2개 선택됨"));
        QVERIFY(useShown(*picker));
        QVERIFY(cardOf(*picker, ownTab, mine)->isSelected());

        // A search that hides a selected space keeps it selected.
        picker->findChild<QLineEdit *>(QStringLiteral("spaceSearch"))->setText(QStringLiteral("zzz"));
        QTRY_COMPARE(shownIn(*picker, ownTab), QStringList());
        QCOMPARE(*kept, (QStringList{law, mine}));

        picker->findChild<QPushButton *>(QStringLiteral("spaceUseButton"))->click();
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(*kept, (QStringList{law, mine}));
        delete picker;
    }

    void cardsAreMadeAsTheListScrollsToThem()
    {
        PickerFixture fixture;
        QStringList ids;
        for (int i = 0; i < 80; ++i)
            ids.append(fixture.me().createSpace({.title = QStringLiteral("공간 %1").arg(i)}));
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), ids, liveTimeoutMs);
        hl::SpaceTabView *view = picker->tabView(ownTab);
        QVERIFY(view->shownCard(ids.first()));
        QVERIFY(!view->shownCard(ids.last()));

        // To the end of the scroll range, again while the range is still being laid out.
        QScrollBar *scroll = view->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(
            (scroll->setValue(scroll->maximum()), view->shownCard(ids.last()) != nullptr), liveTimeoutMs);
        QCOMPARE(view->shownCard(ids.last())->spaceId(), ids.last());
    }

    // "상세보기" opens the detail view of that card's space over the picker, and selects nothing.
    void detailsOpenTheSpacesDetailView()
    {
        PickerFixture fixture;
        fixture.me().createSpace({.title = QStringLiteral("다른 공간")});
        const QString mine = fixture.me().createSpace(
            {.title = QStringLiteral("연구 자료"), .description = QStringLiteral("실험 기록을 모읍니다")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab).size(), 2, liveTimeoutMs);

        cardOf(*picker, ownTab, mine)->findChild<QPushButton *>(QStringLiteral("spaceDetails"))->click();
        hl::SpaceCardScreen *details = nullptr;
        QTRY_VERIFY((details = picker->findChild<hl::SpaceCardScreen *>()) != nullptr);
        QVERIFY(details->isVisible());
        QVERIFY(details->isModal());
        QTRY_VERIFY_WITH_TIMEOUT(details->findChild<QLabel *>(QStringLiteral("spaceTitle")), liveTimeoutMs);
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("spaceTitle"))->text(),
                 QStringLiteral("연구 자료"));
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("spaceDescription"))->text(),
                 QStringLiteral("실험 기록을 모읍니다"));
        QCOMPARE(*picker->selectedSpaceIds(), QStringList());
        QVERIFY(picker->isVisible());
        details->close();
    }

    void tappingASelectedCardUnselectsIt()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);
        SpaceCard *card = cardOf(*picker, ownTab, mine);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 130));
        QCOMPARE(*picker->selectedSpaceIds(), QStringList{mine});
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 130));
        QCOMPARE(*picker->selectedSpaceIds(), QStringList());
        QCOMPARE(countText(*picker), QString());
    }

    void onlyOwnCardsOfferDeletionUnderThePointer()
    {
        PickerFixture fixture;
        const QString mine = fixture.me().createSpace({.title = QStringLiteral("Mine"),
                                                       .visibility = QStringLiteral("public"),
                                                       .category = QStringLiteral("법률")});
        const QString law = fixture.other().createSpace({.title = QStringLiteral("Law"),
                                                         .visibility = QStringLiteral("public"),
                                                         .category = QStringLiteral("법률")});
        SpaceScreenDialog *picker = fixture.openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList{mine}, liveTimeoutMs);

        SpaceCard *own = cardOf(*picker, ownTab, mine);
        auto *ownDelete = own->findChild<QToolButton *>(QStringLiteral("spaceDelete"));
        QVERIFY(ownDelete->isHidden());
        hl::test::hover(*own, true);
        QVERIFY(!ownDelete->isHidden());
        hl::test::hover(*own, false);
        QVERIFY(ownDelete->isHidden());

        SpaceCard *shared = cardOf(*picker, lawTab, law);
        hl::test::hover(*shared, true);
        QVERIFY(shared->findChild<QToolButton *>(QStringLiteral("spaceDelete"))->isHidden());

        // "취소" deletes nothing.
        cardOf(*picker, ownTab, mine);
        hl::test::hover(*own, true);
        ownDelete->click();
        QTRY_VERIFY(picker->findChild<hl::ConfirmDeleteDialog *>());
        picker->findChild<hl::ConfirmDeleteDialog *>()
            ->findChild<QPushButton *>(QStringLiteral("cancelButton"))
            ->click();
        QTRY_VERIFY(!picker->findChild<hl::ConfirmDeleteDialog *>());
        QCOMPARE(
            hl::test::LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
            QStringLiteral("2"));

        // "삭제" deletes the space, and its card goes.
        ownDelete->click();
        QTRY_VERIFY(picker->findChild<hl::ConfirmDeleteDialog *>());
        picker->findChild<hl::ConfirmDeleteDialog *>()
            ->findChild<QPushButton *>(QStringLiteral("deleteButton"))
            ->click();
        QTRY_COMPARE_WITH_TIMEOUT(shownIn(*picker, ownTab), QStringList(), liveTimeoutMs);
        QCOMPARE(
            hl::test::LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
            QStringLiteral("1"));
    }
};

HL_REGISTER_TEST(SpaceScreenDialogTest);
#include "tst_space_screen_dialog.moc"
