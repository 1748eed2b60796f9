/*
 * Strips from the nodes of a public template the ids of stored scripts that are not public. It
 * collects the named ids, asks the repository about them in one read, and swaps each affected node
 * in its own list for a copy without the id.
 */
#include "features/automation/view_models/public_template_nodes.h"

#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/custom_script_repository.h"

#include <QSet>
#include <QStringList>

namespace hl {

QCoro::Task<QList<std::shared_ptr<ScriptNode>>>
nodesForPublicTemplate(QList<std::shared_ptr<ScriptNode>> nodes,
                       std::shared_ptr<CustomScriptRepository> scripts)
{
    QStringList named;
    for (const std::shared_ptr<ScriptNode> &node : nodes) {
        if (node->originalScriptId)
            named.append(*node->originalScriptId);
    }
    if (named.isEmpty())
        co_return nodes;
    QSet<QString> open;
    // An id the read does not return stays out of the set, so it is treated like a private one.
    for (const CustomScriptModel &script : co_await scripts->getReadableScripts(named)) {
        if (script.isPublic)
            open.insert(script.id);
    }
    for (std::shared_ptr<ScriptNode> &node : nodes) {
        if (!node->originalScriptId || open.contains(*node->originalScriptId))
            continue;
        auto unnamed = std::make_shared<ScriptNode>(*node);
        unnamed->originalScriptId.reset();
        node = std::move(unnamed);
    }
    co_return nodes;
}

} // namespace hl
