/*
 * Checks the scenario view model with no window: where it puts new nodes, how taps turn into
 * edges, what a removal leaves behind and what a loaded template allows. A Scenario builds the
 * view model over its own provider container and sets a canvas area of 3000 by 2400, whose centre
 * (1500, 1200) the expected places rely on. Nodes go in through the view model's own calls and
 * edges through pairs of taps. The results are read back from the nodes, the map of positions and
 * the notices it emits.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/node_placement.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "support/test_registry.h"

#include <QHash>
#include <QtMath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using hl::NewScenarioViewModel;
using hl::ScriptNode;

namespace {

// A container whose environment manager works in a folder of its own; these tests never prepare it.
struct Scenario
{
    // Members are destroyed in reverse order: the view model goes first, then the container it was
    // built from, and the folder last, so the directory outlasts whatever works in it.
    QTemporaryDir folder;
    hl::ProviderContainer providers;
    std::unique_ptr<NewScenarioViewModel> viewModel;

    Scenario()
    {
        // The path is copied into the lambda because the provider may build the manager later,
        // after this constructor has returned and `base` is gone.
        const QString base = folder.path();
        providers.overrideWith(hl::virtualEnvironmentManagerProvider, [base](hl::Ref &) {
            return std::make_shared<hl::VirtualEnvironmentManager>(base);
        });
        viewModel = std::make_unique<NewScenarioViewModel>(providers);
        viewModel->setCanvasArea(QSizeF(3000, 2400));
    }

    // Passing no node to edit makes the save create one. The new node is then taken from the end
    // of the root's children, so this relies on new nodes being appended.
    std::shared_ptr<ScriptNode> add(const QString &name)
    {
        viewModel->saveCustomScript(nullptr, name, {QStringLiteral("print('%1')").arg(name)});
        return viewModel->rootNode().children.last();
    }

    // Leaves connection mode on, and toggles it only when it is off, so calls can follow one
    // another. The first tap picks the source and the second the target; a source left over from
    // earlier would turn the first tap into a target.
    void connect(const std::shared_ptr<ScriptNode> &from, const std::shared_ptr<ScriptNode> &to)
    {
        if (!viewModel->isConnectionMode())
            viewModel->toggleConnectionMode();
        viewModel->onNodeTap(from);
        viewModel->onNodeTap(to);
    }
};

QStringList namesOf(const hl::ScriptNodes &nodes)
{
    QStringList names;
    for (const auto &node : nodes)
        names.append(node->name);
    return names;
}

} // namespace

class NewScenarioViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placesNodesOnRingsInsideTheArea_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QPointF>("expected");

        const QSizeF wide(3000, 2400);
        // With nothing stored yet the node goes straight above the centre: 1200 - 100 = 1100.
        QTest::newRow("first above the centre") << wide << 0 << QPointF(1500, 1100);
        // Each stored node adds 60 degrees. For one stored node on the ring of 120, x is 1500 +
        // 120 * cos 60 = 1560 and y about 1303.92.
        QTest::newRow("second at 60 degrees") << wide << 1 << QPointF(1560, 1200 + 120 * qSin(M_PI / 3));
        QTest::newRow("third at 120 degrees") << wide << 2 << QPointF(1440, 1200 + 120 * qSin(M_PI / 3));
        // Six times 60 degrees is a full turn, so the node is level with the centre again, now 200
        // to its right: 1500 + 200 = 1700.
        QTest::newRow("sixth at 0 degrees, radius 120") << wide << 6 << QPointF(1700, 1200);
        QTest::newRow("seventh on the ring of 200")
            << wide << 7 << QPointF(1600, 1200 + 200 * qSin(M_PI / 3));
        // Thirty stored nodes make five full turns, so the angle is 0 and y stays at 300, while x
        // is held at 440, 160 short of the right edge.
        QTest::newRow("far rings stop at the margins") << QSizeF(600, 600) << 30 << QPointF(440, 300);
        // Narrower than the margins: the lower bound wins instead of failing.
        QTest::newRow("narrow area under 240") << QSizeF(200, 150) << 1 << QPointF(80, 80);
        // At 180 degrees x would be 100 - 120 = -20 and y 75; both are raised to the lower bound
        // of 80.
        QTest::newRow("narrow area, left of centre") << QSizeF(200, 150) << 3 << QPointF(80, 80);
    }

    void placesNodesOnRingsInsideTheArea()
    {
        QFETCH(QSizeF, area);
        QFETCH(int, stored);
        QFETCH(QPointF, expected);
        const QPointF centre(area.width() / 2, area.height() / 2);
        const QPointF placed = hl::findAvailablePosition(area, centre, stored);
        QVERIFY2(qAbs(placed.x() - expected.x()) < 0.01 && qAbs(placed.y() - expected.y()) < 0.01,
                 qPrintable(QStringLiteral("(%1, %2)").arg(placed.x()).arg(placed.y())));
    }

    void removingAMiddleNodeLeavesNoTraceOfIt()
    {
        Scenario scenario;
        const auto a = scenario.add(QStringLiteral("A"));
        const auto b = scenario.add(QStringLiteral("B"));
        const auto c = scenario.add(QStringLiteral("C"));
        scenario.connect(a, b);
        scenario.connect(b, c);
        // Both ends of an edge record it, so both are checked before the removal; otherwise the
        // absence checked later would prove nothing.
        QCOMPARE(a->connections, QStringList{b->id});
        QCOMPARE(c->previousConnections, QStringList{b->id});
        QVERIFY(scenario.viewModel->nodePositions().contains(b->id));

        scenario.viewModel->removeNode(b);

        QCOMPARE(namesOf(scenario.viewModel->rootNode().children), (QStringList{"A", "C"}));
        for (const auto &node : scenario.viewModel->allNodes()) {
            QVERIFY(!node->connections.contains(b->id));
            QVERIFY(!node->previousConnections.contains(b->id));
        }
        QVERIFY(!scenario.viewModel->nodePositions().contains(b->id));
        QCOMPARE(scenario.viewModel->nodePositions().size(), 2);
        // C is no longer held back by a predecessor that is gone.
        QCOMPARE(namesOf(hl::calculateExecutionOrder(scenario.viewModel->rootNode().children)),
                 (QStringList{"A", "C"}));
    }

    void refusesAnEdgeThatClosesACycle_data()
    {
        // An edge is written as two letters, source first: "AB" runs from A to B. The refused edge
        // is tried after the listed ones are in place.
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QString>("refused");

        QTest::newRow("back edge") << QStringList{"AB"} << "BA";
        QTest::newRow("around three") << QStringList{"AB", "BC"} << "CA";
        // D is reached from A both through B and through C, so the search for a cycle has to cope
        // with paths that meet again.
        QTest::newRow("through a diamond") << QStringList{"AB", "AC", "BD", "CD"} << "DA";
    }

    void refusesAnEdgeThatClosesACycle()
    {
        QFETCH(QStringList, edges);
        QFETCH(QString, refused);
        Scenario scenario;
        QHash<QChar, std::shared_ptr<ScriptNode>> nodes;
        // All four nodes exist in each row, even those without edges, which is why the execution
        // order at the end has four entries.
        for (const QChar letter : QStringLiteral("ABCD"))
            nodes.insert(letter, scenario.add(QString(letter)));
        for (const QString &edge : edges)
            scenario.connect(nodes[edge[0]], nodes[edge[1]]);

        // The spy starts after the permitted edges are drawn, so the single message counted below
        // belongs to the refused one.
        QSignalSpy messages(scenario.viewModel.get(), &NewScenarioViewModel::messageRequested);
        scenario.connect(nodes[refused[0]], nodes[refused[1]]);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].value<hl::Notice>(),
                 hl::Notice::failure(QStringLiteral("Cannot create connection: would create a cycle")));
        QVERIFY(!nodes[refused[0]]->connections.contains(nodes[refused[1]]->id));
        QVERIFY(!nodes[refused[1]]->previousConnections.contains(nodes[refused[0]]->id));
        // A refusal also drops the chosen source, so the next tap starts a new edge.
        QVERIFY(!scenario.viewModel->connectionSource());
        // Every node still runs.
        QCOMPARE(hl::calculateExecutionOrder(scenario.viewModel->rootNode().children).size(), 4);
    }

    void tappingTheSourceAgainOrRepeatingAnEdgeChangesNothing()
    {
        Scenario scenario;
        const auto a = scenario.add(QStringLiteral("A"));
        const auto b = scenario.add(QStringLiteral("B"));
        scenario.viewModel->toggleConnectionMode();
        scenario.viewModel->onNodeTap(a);
        scenario.viewModel->onNodeTap(a);
        QCOMPARE(scenario.viewModel->connectionSource(), a);
        QVERIFY(a->connections.isEmpty());
        // A is still the source after its second tap, so this one tap completes the edge. The call
        // after it draws the same edge again, and each list must still hold a single id.
        scenario.viewModel->onNodeTap(b);
        scenario.connect(a, b);
        QCOMPARE(a->connections, QStringList{b->id});
        QCOMPARE(b->previousConnections, QStringList{a->id});
    }

    void theSameStoredScriptTwiceGetsTwoIds()
    {
        Scenario scenario;
        auto first =
            std::make_shared<ScriptNode>(QStringLiteral("server_script_s1"), QStringLiteral("Prices"));
        auto second =
            std::make_shared<ScriptNode>(QStringLiteral("server_script_s1"), QStringLiteral("Prices"));
        scenario.viewModel->addServerScript(first);
        scenario.viewModel->addServerScript(second);
        // Nodes are keyed by id, so two equal ids would share one entry in the maps and one
        // position.
        QVERIFY(first->id != second->id);
        QCOMPARE(scenario.viewModel->nodesAsMap().size(), 3);
        QCOMPARE(scenario.viewModel->nodePositions().size(), 2);
    }

    void aViewOnlyTemplateCannotBeSavedUntilCleared()
    {
        Scenario scenario;
        auto placed = std::make_shared<ScriptNode>(QStringLiteral("t1"), QStringLiteral("Placed"));
        // One node brings a position, which must be kept exactly; the other brings none and must
        // be given one.
        placed->position = QPointF(10, 20);
        auto loose = std::make_shared<ScriptNode>(QStringLiteral("t2"), QStringLiteral("Loose"));
        scenario.viewModel->loadTemplateNodes({placed, loose}, QStringLiteral("view_only"));
        QVERIFY(!scenario.viewModel->canSaveTemplate());
        QCOMPARE(scenario.viewModel->nodePositions().value(QStringLiteral("t1")), QPointF(10, 20));
        QVERIFY(scenario.viewModel->nodePositions().contains(QStringLiteral("t2")));
        QCOMPARE(namesOf(scenario.viewModel->nodesForTemplate()), (QStringList{"Placed", "Loose"}));

        scenario.viewModel->performClearScenario();
        QVERIFY(scenario.viewModel->canSaveTemplate());
        QVERIFY(scenario.viewModel->rootNode().children.isEmpty());
        QVERIFY(scenario.viewModel->nodePositions().isEmpty());
    }

    void aNewNodeCoversNoOtherNode_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("after a removal") << "remove";
        QTest::newRow("after a template placed a node") << "template";
    }

    // Wherever the nodes already stand (one removed from the middle, or one a template put where the
    // next free place would be), a node added from the saved scripts gets a place of its own.
    void aNewNodeCoversNoOtherNode()
    {
        QFETCH(QString, before);
        Scenario scenario;
        if (before == QStringLiteral("remove")) {
            scenario.add(QStringLiteral("A"));
            // Going by the count alone, the two nodes left after the removal would lead to the
            // place C took when two were stored.
            const auto middle = scenario.add(QStringLiteral("B"));
            scenario.add(QStringLiteral("C"));
            scenario.viewModel->removeNode(middle);
        } else {
            auto stray = std::make_shared<ScriptNode>(QStringLiteral("t1"), QStringLiteral("Stray"));
            // This is the place for one stored node, and the stray will be the one node stored
            // when the next is added.
            stray->position = hl::findAvailablePosition(QSizeF(3000, 2400), QPointF(1500, 1200), 1);
            scenario.viewModel->loadTemplateNodes({stray});
        }
        scenario.viewModel->addServerScript(std::make_shared<ScriptNode>(QStringLiteral("s1"), QStringLiteral("Saved")));
        const QHash<QString, QPointF> places = scenario.viewModel->nodePositions();
        // Relies on an id not yet in use being kept as it is: under another id, value() would give
        // (0, 0) and the comparison would be meaningless.
        const QPointF added = places.value(QStringLiteral("s1"));
        for (auto it = places.begin(); it != places.end(); ++it) {
            if (it.key() == QStringLiteral("s1"))
                continue;
            const QPointF apart = it.value() - added;
            // Being half a footprint apart along one axis is enough; two nodes fail only when they
            // are closer than that along both.
            QVERIFY2(qAbs(apart.x()) >= hl::nodeFootprint.width() / 2 ||
                         qAbs(apart.y()) >= hl::nodeFootprint.height() / 2,
                     qPrintable(it.key()));
        }
    }
};

HL_REGISTER_TEST(NewScenarioViewModelTest);
#include "tst_new_scenario_view_model.moc"
