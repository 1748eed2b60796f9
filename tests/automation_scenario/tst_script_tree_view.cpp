/*
 * Drives the scenario canvas as a user would, with mouse and wheel events sent to a shown view,
 * and checks a script node's menu. A Canvas joins a view of 800 by 600 to a view model of its own;
 * nodes are added through the view model, and helpers turn their canvas places into points of the
 * view. Outcomes are read from the view model's positions and edges, from the view's signals, and
 * from grabbed pixels where the drawing itself matters. Places depend on the area given to Canvas
 * and on the order in which nodes are added.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/views/connection_painter.h"
#include "features/automation/views/script_icon.h"
#include "features/automation/views/script_node_menu.h"
#include "features/automation/views/script_tree_view.h"
#include "support/async_wait.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using hl::NewScenarioViewModel;
using hl::ScriptNode;
using hl::ScriptTreeView;

namespace {

// A canvas over a scenario of its own; its environment manager is never asked to prepare anything.
struct Canvas
{
    // The order matters for destruction, which runs backwards: the view refers to the view model
    // and must go before it, and the folder goes last.
    QTemporaryDir folder;
    hl::ProviderContainer providers;
    std::unique_ptr<NewScenarioViewModel> viewModel;
    std::unique_ptr<ScriptTreeView> view;

    explicit Canvas(QSizeF area)
    {
        const QString base = folder.path();
        providers.overrideWith(hl::virtualEnvironmentManagerProvider, [base](hl::Ref &) {
            return std::make_shared<hl::VirtualEnvironmentManager>(base);
        });
        viewModel = std::make_unique<NewScenarioViewModel>(providers);
        view = std::make_unique<ScriptTreeView>(*viewModel);
        view->resize(800, 600);
        // The area is given to the view and not to the view model; the places expected in the
        // tests hold only if the view passes it on.
        view->setAreaSize(area);
        view->show();
    }

    std::shared_ptr<ScriptNode> add(const QString &name)
    {
        viewModel->saveCustomScript(nullptr, name, {QStringLiteral("pass")});
        return viewModel->rootNode().children.last();
    }

    // An id without a position gives (0, 0), so points that involve a node must be worked out
    // before that node is removed.
    QPointF positionOf(const std::shared_ptr<ScriptNode> &node) const
    {
        return viewModel->nodePositions().value(node->id);
    }

    // The middle of a node's circle, in the view.
    QPoint centreOf(const std::shared_ptr<ScriptNode> &node) const
    {
        // The mapping includes the current zoom and offset, so the result is out of date after the
        // next setTransform.
        return view->mapFromCanvas(positionOf(node) + QPointF(50, 40)).toPoint();
    }

    // Multiplying before dividing keeps the last step exact: for (30, -10) the moves are (10, -3),
    // (20, -7) and (30, -10), and the release comes at that same last point.
    void drag(QPoint from, QPoint by)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        // In steps, as a hand moves.
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(view.get(), from + by * step / 3);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + by);
    }

    void click(QPoint at)
    {
        // The move comes first so that the view knows what lies under the pointer; a node's delete
        // button shows only while it is hovered.
        QTest::mouseMove(view.get(), at);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    }
};

bool near(QPointF a, QPointF b)
{
    return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01;
}

QString pointText(QPointF point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

} // namespace

class ScriptTreeViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placesAndDragsNodesAtAnyZoom_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPointF>("placed");
        QTest::addColumn<QPointF>("moved");

        // The second node goes at 60 degrees on a ring of 120. In an area of 2400 by 1800 the
        // centre is (1200, 900), which gives x = 1260 and y = 900 + 103.92.
        const qreal ring = 120 * qSin(M_PI / 3);
        QTest::newRow("wide area, zoom 1") << QSizeF(2400, 1800) << 1.0 << QPoint(30, 0)
                                           << QPointF(1260, 900 + ring) << QPointF(1290, 900 + ring);
        // Under 240 wide the right and bottom margins fall below the left and top ones.
        QTest::newRow("narrow area under 240")
            << QSizeF(200, 180) << 1.0 << QPoint(0, 20) << QPointF(80, 80) << QPointF(80, 100);
        // A drag is measured in view pixels and divided by the zoom: (30, -10) at zoom 2 moves the
        // node by (15, -5).
        QTest::newRow("zoom 2 halves a drag") << QSizeF(2400, 1800) << 2.0 << QPoint(30, -10)
                                              << QPointF(1260, 900 + ring) << QPointF(1275, 895 + ring);
        // At zoom 0.1 the same rule enlarges the drag: (30, 20) becomes (300, 200) on the canvas.
        QTest::newRow("zoom 0.1") << QSizeF(2400, 1800) << 0.1 << QPoint(30, 20) << QPointF(1260, 900 + ring)
                                  << QPointF(1560, 1100 + ring);
        QTest::newRow("zoom 4") << QSizeF(2400, 1800) << 4.0 << QPoint(-40, 20) << QPointF(1260, 900 + ring)
                                << QPointF(1250, 905 + ring);
    }

    void placesAndDragsNodesAtAnyZoom()
    {
        QFETCH(QSizeF, area);
        QFETCH(qreal, scale);
        QFETCH(QPoint, drag);
        QFETCH(QPointF, placed);
        QFETCH(QPointF, moved);

        Canvas canvas(area);
        // The first node takes the place above the centre, so the one under test lands on the
        // ring.
        canvas.add(QStringLiteral("First"));
        const auto second = canvas.add(QStringLiteral("Second"));
        QVERIFY2(near(canvas.positionOf(second), placed), qPrintable(pointText(canvas.positionOf(second))));

        // The second node's circle in the middle of the view.
        const QPointF centre = placed + QPointF(50, 40);
        // A canvas point appears at point * scale + offset. At zoom 2 the circle's middle (1310,
        // 1043.92) becomes (2620, 2087.85), so an offset of (-2220, -1787.85) brings it to (400,
        // 300).
        canvas.view->setTransform(scale, QPointF(400, 300) - centre * scale);
        QCOMPARE(canvas.centreOf(second), QPoint(400, 300));
        QSignalSpy menus(canvas.view.get(), &ScriptTreeView::nodeOptionsRequested);
        canvas.drag(QPoint(400, 300), drag);

        QVERIFY2(near(canvas.positionOf(second), moved), qPrintable(pointText(canvas.positionOf(second))));
        // Lets pending events run first, so that a menu request still in the queue would be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(menus.size(), 0);
    }

    void zoomStaysWithinItsLimitsAroundThePointer_data()
    {
        QTest::addColumn<int>("wheel");
        QTest::addColumn<qreal>("scale");
        // The total is split over ten events of 1200 units each, so the limit has to hold while
        // further events arrive.
        QTest::newRow("far in stops at 4") << 12000 << 4.0;
        QTest::newRow("far out stops at 0.1") << -12000 << 0.1;
    }

    void zoomStaysWithinItsLimitsAroundThePointer()
    {
        QFETCH(int, wheel);
        QFETCH(qreal, scale);
        Canvas canvas(QSizeF(2400, 1800));
        // The canvas point under the pointer is noted before zooming and must still be there after
        // it, even once the limit is reached.
        const QPointF under = canvas.view->mapToCanvas(QPointF(200, 150));
        for (int i = 0; i < 10; ++i) {
            QWheelEvent event(QPointF(200, 150), canvas.view->mapToGlobal(QPointF(200, 150)), QPoint(),
                              QPoint(0, wheel / 10), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(canvas.view.get(), &event);
        }
        QCOMPARE(canvas.view->scale(), scale);
        QVERIFY(near(canvas.view->mapToCanvas(QPointF(200, 150)), under));
    }

    void removingTheMiddleNodeLeavesNoArrow()
    {
        Canvas canvas(QSizeF(2400, 1800));
        const auto a = canvas.add(QStringLiteral("A"));
        const auto b = canvas.add(QStringLiteral("B"));
        const auto c = canvas.add(QStringLiteral("C"));
        canvas.viewModel->toggleConnectionMode();
        canvas.viewModel->onNodeTap(a);
        // The source is cleared once an edge is made, so B is tapped twice: as the target of A,
        // then as the source for C.
        canvas.viewModel->onNodeTap(b);
        canvas.viewModel->onNodeTap(b);
        canvas.viewModel->onNodeTap(c);
        canvas.viewModel->toggleConnectionMode();
        canvas.view->setTransform(1, QPointF(400, 300) - canvas.positionOf(b) - QPointF(50, 40));

        // Both midpoints are worked out now, because B has no position any more once it is
        // removed.
        const QPoint arrowAB =
            canvas.view
                ->mapFromCanvas(hl::ConnectionPainter::midpoint(canvas.positionOf(a), canvas.positionOf(b)))
                .toPoint();
        const QPoint arrowBC =
            canvas.view
                ->mapFromCanvas(hl::ConnectionPainter::midpoint(canvas.positionOf(b), canvas.positionOf(c)))
                .toPoint();
        // With B in the middle of the view, the corner at (5, 5) is clear of nodes and arrows and
        // serves as the background colour.
        const QColor background = canvas.view->grab().toImage().pixelColor(5, 5);
        QVERIFY(canvas.view->grab().toImage().pixelColor(arrowAB) != background);
        QVERIFY(canvas.view->grab().toImage().pixelColor(arrowBC) != background);

        // Hovering shows the node's delete button; pressing it asks for the removal.
        QSignalSpy removals(canvas.view.get(), &ScriptTreeView::removeNodeRequested);
        // The view only asks for the removal; without this connection the view model would keep
        // the node.
        QObject::connect(canvas.view.get(), &ScriptTreeView::removeNodeRequested, canvas.viewModel.get(),
                         &NewScenarioViewModel::removeNode);
        canvas.click(canvas.view->mapFromCanvas(hl::ScriptIcon::deleteButton(canvas.positionOf(b)).center())
                         .toPoint());
        QVERIFY(hl::test::waitUntil([&] { return removals.size() == 1; }));

        QCOMPARE(canvas.viewModel->rootNode().children.size(), 2);
        QVERIFY(!canvas.viewModel->nodePositions().contains(b->id));
        QVERIFY(a->connections.isEmpty());
        QVERIFY(c->previousConnections.isEmpty());
        const QImage after = canvas.view->grab().toImage();
        QCOMPARE(after.pixelColor(arrowAB), background);
        QCOMPARE(after.pixelColor(arrowBC), background);
    }

    void connectionModeDeletesAnEdgeByItsButton()
    {
        Canvas canvas(QSizeF(2400, 1800));
        const auto a = canvas.add(QStringLiteral("A"));
        const auto b = canvas.add(QStringLiteral("B"));
        // With A in the middle, B's circle lies 60 to the right and about 204 below it, still
        // inside the view.
        canvas.view->setTransform(1, QPointF(400, 300) - canvas.positionOf(a) - QPointF(50, 40));
        canvas.viewModel->toggleConnectionMode();
        canvas.click(canvas.centreOf(a));
        // The second click must wait until A is the source, or it would pick B as the source
        // instead.
        QVERIFY(hl::test::waitUntil([&] { return canvas.viewModel->connectionSource() == a; }));
        canvas.click(canvas.centreOf(b));
        QVERIFY(hl::test::waitUntil([&] { return a->connections == QStringList{b->id}; }));
        QCOMPARE(b->previousConnections, QStringList{a->id});

        // In connection mode an edge's delete button sits at its midpoint, so a click there
        // removes the edge from both nodes.
        canvas.click(
            canvas.view
                ->mapFromCanvas(hl::ConnectionPainter::midpoint(canvas.positionOf(a), canvas.positionOf(b)))
                .toPoint());
        QVERIFY(hl::test::waitUntil([&] { return a->connections.isEmpty(); }));
        QVERIFY(b->previousConnections.isEmpty());
    }

    // A script node's menu marks its edit row with a pencil for whoever may edit it, and otherwise
    // offers a disabled row marked as blocked.
    void theNodeMenuMarksWhetherTheScriptMayBeEdited_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("glyph");
        QTest::newRow("owner") << true << "editScript" << true << int(hl::Glyph::Pencil);
        QTest::newRow("signed out") << false << "editRestricted" << false << int(hl::Glyph::Blocked);
    }

    void theNodeMenuMarksWhetherTheScriptMayBeEdited()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, row);
        QFETCH(bool, enabled);
        QFETCH(int, glyph);
        ScriptNode node(QStringLiteral("custom_1"), QStringLiteral("Sums"));
        node.isCustomScript = true;
        node.userId = QStringLiteral("owner");
        // No user id stands for a signed-out user; the signed-in row uses the owner's own id.
        hl::ScriptNodeMenu menu(node, signedIn ? node.userId : std::nullopt);
        auto *entry = menu.findChild<QPushButton *>(row);
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), enabled);
        const QSize size(24, 24);
        // Icons carry no name to compare, so both are rendered at the same size and compared by
        // pixels. pixmap() uses the normal mode by default, so the disabled row is not greyed
        // here.
        QCOMPARE(entry->icon().pixmap(size).toImage(),
                 hl::glyphIcon(hl::Glyph(glyph), hl::theme::textOnDark).pixmap(size).toImage());
        // The mark must come from the icon alone and not be repeated as a character in the text.
        QVERIFY(!entry->text().contains(u'✎') && !entry->text().contains(u'⊘'));
        menu.show();
        // An empty result means the picture passed; otherwise the text says what is wrong. Each
        // row has a file name of its own.
        const QString problem = hl::test::checkedScreenshot(
            menu, QStringLiteral("script_node_menu_%1.png").arg(signedIn ? "owner" : "signed_out"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(ScriptTreeViewTest);
#include "tst_script_tree_view.moc"
