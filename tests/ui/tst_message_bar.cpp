/*
 * Shows message bars over small windows and checks their place, look, lifetime and action button.
 * showMessageBar() takes any widget of a window and puts the bar on that window, or in the
 * window's MessageBarSlot if it has one. A bar leaves when its time is up, when another replaces
 * it, when its action is clicked or when it is dismissed. Leaving has two steps, hiding at once
 * and deletion later from the event loop, so the tests check visibility directly and poll a
 * QPointer for the deletion.
 */
#include "support/test_registry.h"
#include "ui/message_bar.h"
#include "ui/message_bar_slot.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Finds the bar by object name and returns null both when there is none and when the one found is
// hidden, as a closed bar can exist a little longer.
hl::MessageBar *liveBar(QWidget &window)
{
    auto *bar = window.findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    return bar && bar->isVisible() ? bar : nullptr;
}

// A window with a nested child, as pages are nested inside the root window.
struct Window
{
    // The order of these members matters: page is built with &window and button with page. The
    // window owns both through Qt's parent links, so nothing here deletes them.
    QWidget window;
    QWidget *page = new QWidget(&window);
    QWidget *button = new QPushButton(QStringLiteral("버튼"), page);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(800, 600);
        window.show();
    }
};

} // namespace

class MessageBarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTextAtBottomCentreOfWindow()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The bar is requested through the button, two levels down, and must still end up on the
        // window. The tags in the text have to come back from the label unchanged.
        hl::showMessageBar(w.button, QStringLiteral("노트가 저장되었습니다 <b>x</b>"));

        hl::MessageBar *bar = liveBar(w.window);
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), &w.window);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("messageBarText"))->text(),
                 QStringLiteral("노트가 저장되었습니다 <b>x</b>"));
        // With no options given, a bar stays for 4000 ms and has no action button.
        QCOMPARE(bar->findChild<QTimer *>()->interval(), 4000);
        QVERIFY(!bar->findChild<QPushButton *>(QStringLiteral("messageBarAction")));

        const QRect box = bar->geometry();
        QVERIFY2(qAbs(box.center().x() - w.window.width() / 2) <= 1, "not centred");
        // QRect::bottom() is the last row inside, hence the extra -1: in a window 600 high the bar
        // ends at row 583, and 600 - 583 - 1 = 16.
        QCOMPARE(w.window.height() - box.bottom() - 1, 16);

        w.window.resize(1000, 700);
        // Checked straight after resize(), so the bar has to follow the window's size without
        // waiting for a later layout pass.
        QVERIFY2(qAbs(bar->geometry().center().x() - 500) <= 1, "not re-centred after a resize");
        QCOMPARE(700 - bar->geometry().bottom() - 1, 16);
    }

    // A bar over a window shows its whole text on top of the window's content, even content the
    // window puts in after the bar (a page that renders again once something was saved).
    void staysWholeOverContentAddedLater_data()
    {
        QTest::addColumn<bool>("inLayout");
        QTest::newRow("page added to the window's layout") << true;
        QTest::newRow("child placed by hand") << false;
    }

    void staysWholeOverContentAddedLater()
    {
        QFETCH(bool, inLayout);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The message is long so that it needs wrapping, which the height check at the end relies
        // on.
        hl::MessageBar *bar = hl::showMessageBar(
            w.button,
            QStringLiteral("공간은 저장되었지만 2개 항목을 처리하지 못했습니다 — 첫째 항목: 자막이 없습니다, "
                           "둘째 항목: 문서에서 텍스트를 추출하지 못했습니다"));

        // A newly added child is stacked above its older siblings, so the bar has to come back to
        // the top by itself once this page is in.
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        if (inLayout) {
            // Deleting the page deletes the button inside it too. Both pointers in w are stale
            // from here on and must not be used again.
            delete w.page;
            w.window.layout()->addWidget(page);
            w.window.layout()->activate();
        } else {
            page->setParent(&w.window);
            page->setGeometry(w.window.rect());
            // setParent() leaves a widget hidden, so it has to be shown explicitly; the layout
            // branch does not need this.
            page->show();
        }
        QTRY_VERIFY(page->isVisible());

        const QRect box = bar->geometry();
        QVERIFY(w.window.rect().contains(box));
        // Samples both ends of the bar and its middle, two pixels in from the corners, so a page
        // covering just part of it is likely to be noticed.
        for (const QPoint &point :
             {box.topLeft() + QPoint(2, 2), box.center(), box.bottomRight() - QPoint(2, 2)}) {
            // childAt() returns the topmost widget at the point, which may be the label inside the
            // bar, hence the ancestor check.
            QWidget *shown = w.window.childAt(point);
            QVERIFY2(shown == bar || bar->isAncestorOf(shown), "the bar is covered");
        }
        const auto *text = bar->findChild<QLabel *>(QStringLiteral("messageBarText"));
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // smaller label would cut lines off.
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
    }

    void paintsItsColour_data()
    {
        QTest::addColumn<hl::Severity>("severity");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("info dark") << hl::Severity::Info << QColor(hl::theme::messageDark);
        QTest::newRow("success green") << hl::Severity::Success << QColor(hl::theme::messageGreen);
        QTest::newRow("warning orange") << hl::Severity::Warning << QColor(hl::theme::messageOrange);
        QTest::newRow("failure red") << hl::Severity::Failure << QColor(hl::theme::messageRed);
    }

    void paintsItsColour()
    {
        QFETCH(hl::Severity, severity);
        QFETCH(QColor, colour);
        Window w;
        hl::MessageBar *bar = hl::showMessageBar(w.page, QStringLiteral("색"), {.severity = severity});
        const QImage image = bar->grab().toImage();
        // The image is measured in device pixels, so the 8 is scaled by the pixel ratio while
        // image.height() already is in them. The point lies near the left edge, away from the
        // text.
        QCOMPARE(image.pixelColor(8 * image.devicePixelRatio(), image.height() / 2).rgb(), colour.rgb());

        // A view model's notice reads the same.
        bar = hl::showNotice(w.page, {severity, QStringLiteral("알림")});
        QCOMPARE(bar->text(), QStringLiteral("알림"));
        QCOMPARE(bar->colour(), colour);
    }

    void hidesAfterItsDuration()
    {
        Window w;
        // A duration of 30 ms in place of the default keeps the test short. The pointer becomes
        // null once the bar has been deleted.
        QPointer<hl::MessageBar> bar = hl::showMessageBar(w.page, QStringLiteral("잠깐"), {.duration = 30ms});
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar.isNull());
        QVERIFY(!liveBar(w.window));
    }

    void secondBarReplacesFirst()
    {
        Window w;
        QPointer<hl::MessageBar> first = hl::showMessageBar(w.page, QStringLiteral("첫째"));
        // Asked for through a different widget of the same window: there is one bar per window,
        // not one per widget.
        hl::MessageBar *second = hl::showMessageBar(w.button, QStringLiteral("둘째"));

        // The first bar must be hidden as soon as the second appears, though its deletion may wait
        // for the event loop.
        QVERIFY(!first->isVisible());
        QCOMPARE(liveBar(w.window), second);
        QCOMPARE(second->text(), QStringLiteral("둘째"));
        QTRY_VERIFY(first.isNull());
    }

    void actionRunsItsCallbackAndCloses()
    {
        Window w;
        int runs = 0;
        QPointer<hl::MessageBar> bar =
            hl::showMessageBar(w.page, QStringLiteral("2개의 대화 삭제에 실패했습니다"),
                               {.duration = 3s,
                                .severity = hl::Severity::Warning,
                                .actionLabel = QStringLiteral("재시도"),
                                .onAction = [&runs] {
                                    ++runs;
                                }});
        auto *action = bar->findChild<QPushButton *>(QStringLiteral("messageBarAction"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("재시도"));

        QTest::mouseClick(action, Qt::LeftButton);
        // The callback runs within the click, exactly once, and the bar is hidden by the time
        // mouseClick() returns.
        QCOMPARE(runs, 1);
        QVERIFY(!liveBar(w.window));
        QTRY_VERIFY(bar.isNull());
    }

    // A window with a slot for its bars gives each one room of its own there: the page moves up
    // instead of being covered, and gets its room back when the bar goes. A dialog of the window keeps
    // its own slot.
    void barInASlotTakesItsOwnRoom()
    {
        Window w;
        auto *slot = new hl::MessageBarSlot;
        w.window.layout()->addWidget(slot);
        QWidget dialog(&w.window, Qt::Dialog);
        // The dialog is a child of the window, so this slot is a descendant of the window as well.
        // A search through all descendants could pick the wrong one.
        auto *dialogSlot = new hl::MessageBarSlot(&dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const int pageHeight = w.page->height();

        QPointer<hl::MessageBar> bar = hl::showMessageBar(w.button, QStringLiteral("저장하지 못했습니다"));
        QCOMPARE(bar->parentWidget(), slot);
        QVERIFY(slot->isVisible());
        // The dialog is not shown, so isVisible() would be false in any case. isVisibleTo() tells
        // whether the slot would appear along with the dialog.
        QVERIFY(!dialogSlot->isVisibleTo(&dialog));
        // Applies the new layout now instead of when the event loop gets to it, so the heights
        // below are up to date.
        w.window.layout()->activate();
        QVERIFY(w.page->height() < pageHeight);
        // The bar's geometry is relative to the slot; adding slot->pos() brings it into window
        // coordinates, where the page's rectangle already is.
        QVERIFY(!QRect(w.page->pos(), w.page->size()).intersects(bar->geometry().translated(slot->pos())));

        bar->dismiss();
        QVERIFY(!slot->isVisible());
        w.window.layout()->activate();
        // The page regains its exact former height, so an empty slot must take up no room.
        QCOMPARE(w.page->height(), pageHeight);
        QTRY_VERIFY(bar.isNull());
    }

    void barShownByAnActionStays()
    {
        Window w;
        hl::MessageBar *retry = hl::showMessageBar(
            w.page, QStringLiteral("실패"), {.actionLabel = QStringLiteral("재시도"), .onAction = [&w] {
                                                 // Shows a new bar from inside the old bar's click.
                                                 // The closing that follows the callback must affect
                                                 // the old bar alone and leave this one up.
                                                 hl::showMessageBar(w.page, QStringLiteral("다시 실패"));
                                             }});
        QTest::mouseClick(retry->findChild<QPushButton *>(QStringLiteral("messageBarAction")),
                          Qt::LeftButton);
        QVERIFY(liveBar(w.window));
        QCOMPARE(liveBar(w.window)->text(), QStringLiteral("다시 실패"));
    }
};

HL_REGISTER_TEST(MessageBarTest);
#include "tst_message_bar.moc"
