/*
 * Checks how scripts are ordered by their edges, how a node's connection lists change and who may
 * edit a node. The ordering rows are written in letters: graph turns them into linked nodes and
 * idsOf turns a result back into letters to compare. The same nodes go through
 * calculateExecutionOrder directly and through getExecutionOrderedScripts as children of a root. A
 * method ending in _data supplies the rows for the method it is named after.
 */
#include "features/automation/models/execution_order.h"
#include "features/automation/models/script_node.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using hl::ScriptNode;
using hl::ScriptNodes;

namespace {

// Nodes named by their ids, listed in `listed` order (each letter one node), wired by `edges`
// ("AB" is an edge from A to B) in the order given; `gone` names predecessors that are not listed.
ScriptNodes graph(const QString &listed, const QStringList &edges)
{
    QHash<QString, std::shared_ptr<ScriptNode>> byId;
    ScriptNodes nodes;
    for (const QChar letter : listed) {
        auto node = std::make_shared<ScriptNode>(QString(letter), QString(letter));
        byId.insert(node->id, node);
        nodes.append(node);
    }
    // Both ends record an edge: "AB" puts B in A's connections and A in B's previous connections.
    // An end that is not listed is skipped, so "ZB" leaves B with a predecessor that no node in
    // the list answers to.
    for (const QString &edge : edges) {
        const QString from(edge.at(0));
        const QString to(edge.at(1));
        if (byId.contains(from))
            byId[from]->addConnection(to);
        if (byId.contains(to))
            byId[to]->addPreviousConnection(from);
    }
    return nodes;
}

QString idsOf(const ScriptNodes &nodes)
{
    QString ids;
    for (const auto &node : nodes)
        ids += node->id;
    return ids;
}

} // namespace

class ExecutionOrderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ordersByEdgesAndLeavesCyclesOut_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QString>("order");
        // The order column leaves out nodes that can never become free; fullOrder has them too,
        // appended after the others in list order.
        QTest::addColumn<QString>("fullOrder");

        QTest::newRow("empty") << "" << QStringList{} << ""
                               << "";
        QTest::newRow("disconnected keeps list order") << "ABC" << QStringList{} << "ABC"
                                                       << "ABC";
        QTest::newRow("chain listed backwards") << "CBA" << QStringList{"AB", "BC"} << "ABC"
                                                << "ABC";
        // C is listed first but has to wait for both A and B.
        QTest::newRow("two feeding one") << "CAB" << QStringList{"AC", "BC"} << "ABC"
                                         << "ABC";
        QTest::newRow("one feeding two, edges in order") << "ABC" << QStringList{"CA", "CB"} << "CAB"
                                                         << "CAB";
        // A frees B and C together. They are expected in the order of A's edges, B then C,
        // although the list has C first; D waits for both.
        QTest::newRow("diamond") << "DCBA" << QStringList{"AB", "AC", "BD", "CD"} << "ABCD"
                                 << "ABCD";
        QTest::newRow("disconnected beside a chain") << "XBA" << QStringList{"AB"} << "XAB"
                                                     << "XAB";
        // A and B wait for each other, so just C is free; the full order then adds A and B.
        QTest::newRow("cycle left out, then appended") << "ABC" << QStringList{"AB", "BA"} << "C"
                                                       << "CAB";
        QTest::newRow("self loop left out") << "AB" << QStringList{"AA"} << "B"
                                            << "BA";
        // C has two predecessors. D runs, but B is stuck in the cycle, so C is left out as well,
        // although it is not part of the cycle itself.
        QTest::newRow("cycle blocks what follows") << "ABCD" << QStringList{"AB", "BA", "BC", "DC"} << "D"
                                                   << "DABC";
        // Z never runs, so B never becomes free and gets its place only in the full order.
        QTest::newRow("fed by a removed node") << "AB" << QStringList{"ZB"} << "A"
                                               << "AB";
        QTest::newRow("edge to a removed node ignored") << "AB" << QStringList{"AZ", "AB"} << "AB"
                                                        << "AB";
    }

    void ordersByEdgesAndLeavesCyclesOut()
    {
        QFETCH(QString, listed);
        QFETCH(QStringList, edges);
        QFETCH(QString, order);
        QFETCH(QString, fullOrder);

        const ScriptNodes nodes = graph(listed, edges);
        QCOMPARE(idsOf(hl::calculateExecutionOrder(nodes)), order);

        // The root merely carries the nodes: its own id is not expected in the result.
        ScriptNode root(QStringLiteral("root"), QStringLiteral("Root"));
        root.children = nodes;
        const ScriptNodes scripts = hl::getExecutionOrderedScripts(root);
        QCOMPARE(idsOf(scripts), fullOrder);
        // Each child exactly once, as the same object.
        for (const auto &node : nodes)
            QCOMPARE(scripts.count(node), 1);
    }

    void connectionListsHoldEachIdOnce()
    {
        ScriptNode node(QStringLiteral("a"), QStringLiteral("A"));
        node.addConnection(QStringLiteral("b"));
        node.addConnection(QStringLiteral("b"));
        node.addPreviousConnection(QStringLiteral("c"));
        node.addPreviousConnection(QStringLiteral("c"));
        QCOMPARE(node.connections, QStringList{QStringLiteral("b")});
        QCOMPARE(node.previousConnections, QStringList{QStringLiteral("c")});
        // Removing an id that is not in the list must change nothing. Removing "b" once then has
        // to empty the list, although it was added twice.
        node.removeConnection(QStringLiteral("x"));
        node.removePreviousConnection(QStringLiteral("x"));
        QCOMPARE(node.connections.size(), 1);
        node.removeConnection(QStringLiteral("b"));
        node.removePreviousConnection(QStringLiteral("c"));
        QVERIFY(node.connections.isEmpty());
        QVERIFY(node.previousConnections.isEmpty());
    }

    void editRights_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("shareLevel");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("canEdit");

        QTest::newRow("owner") << "u1" << false << "private"
                               << "u1" << true;
        QTest::newRow("signed out") << "u1" << true << "fork_edit"
                                    << "" << false;
        QTest::newRow("other, public fork_edit") << "u1" << true << "fork_edit"
                                                 << "u2" << true;
        QTest::newRow("other, public view_only") << "u1" << true << "view_only"
                                                 << "u2" << false;
        QTest::newRow("other, private fork_edit") << "u1" << false << "fork_edit"
                                                  << "u2" << false;
        // Public with fork_edit is not enough here: the row differs from the editable one above in
        // lacking an owner.
        QTest::newRow("no owner, public fork_edit") << "" << true << "fork_edit"
                                                    << "u2" << false;
    }

    void editRights()
    {
        QFETCH(QString, owner);
        QFETCH(bool, isPublic);
        QFETCH(QString, shareLevel);
        QFETCH(QString, viewer);
        QFETCH(bool, canEdit);

        ScriptNode node(QStringLiteral("n"), QStringLiteral("N"));
        // An empty column stands for an absent value: the node's userId is left unset, and the
        // viewer below becomes nullopt, meaning nobody is signed in.
        if (!owner.isEmpty())
            node.userId = owner;
        node.isPublic = isPublic;
        node.shareLevel = shareLevel;
        const std::optional<QString> user = viewer.isEmpty() ? std::nullopt : std::optional<QString>(viewer);
        QCOMPARE(node.canEdit(user), canEdit);
    }
};

HL_REGISTER_TEST(ExecutionOrderTest);
#include "tst_execution_order.moc"
