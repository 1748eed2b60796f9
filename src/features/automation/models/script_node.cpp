#include "features/automation/models/script_node.h"

#include "features/automation/models/custom_script_model.h"

#include <utility>

namespace hl {

ScriptNode::ScriptNode(QString id, QString name) : id(std::move(id)), name(std::move(name))
{
}

std::shared_ptr<ScriptNode> ScriptNode::fromCustomScriptModel(const CustomScriptModel &model)
{
    auto node = std::make_shared<ScriptNode>(QStringLiteral("server_script_") + model.id, model.name);
    node->description = model.description;
    node->isCustomScript = true;
    node->customScriptCells = model.cellCodes();
    node->userId = model.userId;
    node->isPublic = model.isPublic;
    node->shareLevel = model.shareLevel;
    node->originalScriptId = model.id;
    return node;
}

ScriptAccess ScriptNode::access() const
{
    return {.ownerId = userId, .isPublic = isPublic, .shareLevel = shareLevel};
}

bool ScriptNode::hidesCodeFrom(const std::optional<QString> &viewer) const
{
    return userId.has_value() && access().runsHiddenCode(viewer);
}

} // namespace hl
