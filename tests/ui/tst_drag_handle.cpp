/*
 * Simulates mouse drags on hl::DragHandle and checks the column size it computes and reports.
 * dragHandleBy() sends a press, a series of moves and a release; the test then compares the
 * handle's size and the values of its resized signal with the expected ones. The column side
 * decides the sign of a move, and the range set beforehand bounds each result. Two further tests
 * cover a move with no button held and sizes set from code.
 */
#include "support/test_registry.h"
#include "ui/drag_handle.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Presses on the handle and moves the pointer sideways by each of `steps` in turn, as a user's drag.
void dragHandleBy(hl::DragHandle &handle, const QList<int> &steps)
{
    // Positions are in the handle's own coordinates and add up over the steps: {300, -50} visits x
    // = 1, 301 and 251.
    QPoint at(1, 20);
    QTest::mousePress(&handle, Qt::LeftButton, {}, at);
    for (const int step : steps) {
        at.rx() += step;
        // A move has no button that caused it, hence NoButton first; the held button goes in the
        // next argument, and that is what marks the move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, handle.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &move);
    }
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, at);
}

} // namespace

Q_DECLARE_METATYPE(hl::DragHandle::Column)

class DragHandleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dragKeepsTheSizeWithinItsLimits_data()
    {
        QTest::addColumn<hl::DragHandle::Column>("column");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<double>("size");
        using Column = hl::DragHandle::Column;
        // Each row starts from size 250 with the range 200 to 400. A left column adds the step,
        // 250 + 30 = 280; a right one subtracts it, so -30 also gives 280.
        QTest::newRow("left column widens rightwards") << Column::Left << QList<int>{30} << 280.0;
        QTest::newRow("left column stops at the maximum") << Column::Left << QList<int>{600} << 400.0;
        QTest::newRow("left column stops at the minimum") << Column::Left << QList<int>{-600} << 200.0;
        QTest::newRow("right column widens leftwards") << Column::Right << QList<int>{-30} << 280.0;
        QTest::newRow("right column stops at the minimum") << Column::Right << QList<int>{600} << 200.0;
        // Past a limit the size waits there; the way back counts from the limit, not from the pointer.
        QTest::newRow("back from the maximum") << Column::Left << QList<int>{300, -50} << 350.0;
        // 250 - 300 is held at 200, then 20 back gives 220. Measured from the press instead, the
        // pointer would be 280 away, 250 - 280 = -30, and the size would stay stuck at 200.
        QTest::newRow("back from the minimum") << Column::Right << QList<int>{300, -20} << 220.0;
    }

    void dragKeepsTheSizeWithinItsLimits()
    {
        QFETCH(hl::DragHandle::Column, column);
        QFETCH(QList<int>, steps);
        QFETCH(double, size);

        QWidget host;
        auto *row = new QHBoxLayout(&host);
        auto *handle = new hl::DragHandle(column);
        handle->setLine(6, 2, Qt::gray);
        handle->setRange(200, 400);
        handle->setSize(250);
        row->addWidget(handle);
        host.resize(100, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Created after setRange() and setSize(), so it records nothing but what the drag causes.
        QSignalSpy resized(handle, &hl::DragHandle::resized);

        dragHandleBy(*handle, steps);

        QCOMPARE(handle->size(), size);
        QVERIFY(!resized.isEmpty());
        QCOMPARE(resized.last().at(0).toDouble(), size);
        // Each value reported on the way must keep to the range, not just the last, since a
        // listener may apply them as they come.
        for (const QList<QVariant> &reported : resized) {
            QVERIFY(reported.at(0).toDouble() >= 200);
            QVERIFY(reported.at(0).toDouble() <= 400);
        }
        QCOMPARE(handle->width(), 6);
        QCOMPARE(handle->cursor().shape(), Qt::SplitHCursor);
    }

    void movingWithoutTheButtonReportsNothing()
    {
        hl::DragHandle handle(hl::DragHandle::Column::Left);
        handle.setRange(200, 400);
        handle.setSize(250);
        handle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&handle));
        QSignalSpy resized(&handle, &hl::DragHandle::resized);
        // The pointer sits at x = 80 with no button down, so a handle that ignored the button
        // state would change its size here.
        QMouseEvent hover(QEvent::MouseMove, QPointF(80, 10), handle.mapToGlobal(QPointF(80, 10)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &hover);
        QCOMPARE(resized.count(), 0);
        QCOMPARE(handle.size(), 250.0);
    }

    void givenSizeIsClampedToTheRange()
    {
        hl::DragHandle handle(hl::DragHandle::Column::Right);
        // The range is set first, as setSize() clamps against it: 1000 becomes 700 and 10 becomes
        // 300.
        handle.setRange(300, 700);
        handle.setSize(1000);
        QCOMPARE(handle.size(), 700.0);
        handle.setSize(10);
        QCOMPARE(handle.size(), 300.0);
    }
};

HL_REGISTER_TEST(DragHandleTest);
#include "tst_drag_handle.moc"
