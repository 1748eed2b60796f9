#include "features/automation/view_models/template_node_owners.h"

#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/custom_script_repository.h"

#include <QHash>
#include <QStringList>
#include <QUuid>

#include <utility>

namespace hl {

namespace {

// Whether the node claims an owner other than the one who wrote the document.
bool claimsAnotherOwner(const ScriptNode &node, const QString &creatorId)
{
    return node.userId && *node.userId != creatorId;
}

// Only a stored script's id is looked up: anything else in the document names no script.
bool isScriptId(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id;
}

// A node without cells would back any script whose id its writer came by (ids travel with the
// templates made from a script, and outlive a change of its sharing): only the script's own code makes
// the claim.
bool backs(const CustomScriptModel *script, const ScriptNode &node)
{
    if (!script || script->userId != *node.userId)
        return false;
    return !node.customScriptCells.isEmpty() && node.customScriptCells == script->cellCodes();
}

} // namespace

QCoro::Task<QList<std::shared_ptr<ScriptNode>>>
trustedTemplateNodes(AutomationTemplateModel model, std::optional<QString> viewerId,
                     std::shared_ptr<CustomScriptRepository> scripts)
{
    QList<std::shared_ptr<ScriptNode>> nodes = model.toScriptNodes();
    if (viewerId && *viewerId == model.createdBy)
        co_return nodes;

    QStringList named;
    for (const std::shared_ptr<ScriptNode> &node : nodes) {
        if (claimsAnotherOwner(*node, model.createdBy) && node->originalScriptId &&
            isScriptId(*node->originalScriptId))
            named.append(*node->originalScriptId);
    }
    QHash<QString, CustomScriptModel> stored;
    if (!named.isEmpty()) {
        for (CustomScriptModel &script : co_await scripts->getReadableScripts(named))
            stored.insert(script.id, std::move(script));
    }

    for (const std::shared_ptr<ScriptNode> &node : nodes) {
        if (!claimsAnotherOwner(*node, model.createdBy))
            continue;
        const auto found = node->originalScriptId ? stored.constFind(*node->originalScriptId) : stored.cend();
        const CustomScriptModel *script = found == stored.cend() ? nullptr : &found.value();
        if (backs(script, *node)) {
            node->isPublic = script->isPublic;
            node->shareLevel = script->shareLevel;
            continue;
        }
        node->userId = model.createdBy;
        node->originalScriptId.reset();
    }
    co_return nodes;
}

} // namespace hl
