/*
 * Sorts script nodes so that each runs after those feeding it. calculateExecutionOrder does the
 * sorting and drops nodes that never become ready; getExecutionOrderedScripts applies it to a
 * root's children, adds the dropped ones at the end and logs the result. Both rely on connections
 * and previousConnections mirroring each other.
 */
#include "features/automation/models/execution_order.h"

#include "base/log/console.h"
#include "features/automation/models/script_node.h"

#include <QHash>
#include <QQueue>
#include <QStringList>

namespace hl {

ScriptNodes calculateExecutionOrder(const ScriptNodes &nodes)
{
    QHash<QString, std::shared_ptr<ScriptNode>> byId;
    QHash<QString, qsizetype> inDegree;
    for (const auto &node : nodes) {
        byId.insert(node->id, node);
        // Every entry counts, also one naming a node that is gone: such a node never becomes ready.
        inDegree.insert(node->id, node->previousConnections.size());
    }
    // Nodes fed by nothing start in input order, which also settles the order among independent
    // nodes.
    QQueue<std::shared_ptr<ScriptNode>> ready;
    for (const auto &node : nodes) {
        if (node->previousConnections.isEmpty())
            ready.enqueue(node);
    }
    ScriptNodes order;
    while (!ready.isEmpty()) {
        const std::shared_ptr<ScriptNode> node = ready.dequeue();
        order.append(node);
        for (const QString &id : node->connections) {
            const auto target = byId.constFind(id);
            if (target == byId.constEnd())
                continue;
            // A node is queued once, when its last feeder is done: fed by B and C it starts at 2,
            // drops to 1 after B and to 0 after C. A target that lists no feeders starts at 0 and
            // goes to -1, so it is not queued again.
            if (--inDegree[id] == 0)
                ready.enqueue(*target);
        }
    }
    return order;
}

namespace {

void logOrder(const ScriptNodes &order)
{
    QStringList steps;
    for (const auto &node : order) {
        steps.append(node->name + QStringLiteral(" (") +
                     (node->isCustomScript ? QStringLiteral("Custom") : QStringLiteral("Script")) +
                     QStringLiteral(")"));
    }
    printLine(QStringLiteral("=== Execution Order ==="));
    printLine(QStringLiteral("Total nodes: ") + QString::number(order.size()));
    printLine(QStringLiteral("Order: ") + steps.join(QStringLiteral(" -> ")));
    for (const auto &node : order) {
        if (!node->connections.isEmpty())
            printLine(node->name + QStringLiteral(" connects to: ") +
                      node->connections.join(QStringLiteral(", ")));
    }
    printLine(QStringLiteral("====================="));
}

} // namespace

ScriptNodes getExecutionOrderedScripts(const ScriptNode &root)
{
    const ScriptNodes children = root.children;
    ScriptNodes order = calculateExecutionOrder(children);
    for (const auto &child : children) {
        // Compares pointers, not ids. With A and B feeding each other and C free, the sort gives
        // only C, and the result is C, A, B.
        if (!order.contains(child))
            order.append(child);
    }
    logOrder(order);
    return order;
}

} // namespace hl
