#pragma once

#include <QList>

#include <memory>

namespace hl {

struct ScriptNode;

using ScriptNodes = QList<std::shared_ptr<ScriptNode>>;

// The nodes in an order that runs every node after the nodes feeding it, breadth first (Kahn's
// algorithm). A node on a cycle, or fed by a node missing from `nodes`, never becomes ready and is
// left out, so the result may be shorter than the input.
ScriptNodes calculateExecutionOrder(const ScriptNodes &nodes);

// Every child of the root exactly once: the ordered ones first, then those the order left out, in
// child order. The order is written to the console.
ScriptNodes getExecutionOrderedScripts(const ScriptNode &root);

} // namespace hl
