/*
 * Builds script nodes, either new or from a stored script, and keeps their edges and code access.
 * Access questions go through a ScriptAccess built afresh from the node's current owner and
 * sharing, so changing those fields takes effect at the next call. Edges are kept as two separate
 * lists of ids, one per direction.
 */
#include "features/automation/models/script_node.h"

#include "features/automation/models/custom_script_model.h"

#include <QDateTime>

#include <utility>

namespace hl {

ScriptNode::ScriptNode(QString id, QString name) : id(std::move(id)), name(std::move(name))
{
}

std::shared_ptr<ScriptNode> ScriptNode::customScript(const std::optional<QString> &userId)
{
    auto node = std::make_shared<ScriptNode>(QStringLiteral("custom_") +
                                                 QString::number(QDateTime::currentMSecsSinceEpoch()),
                                             QStringLiteral("Custom Script"));
    node->isCustomScript = true;
    node->userId = userId;
    return node;
}

std::shared_ptr<ScriptNode> ScriptNode::fromCustomScriptModel(const CustomScriptModel &model)
{
    // The id follows from the stored script's, so the same script gives the same node id each
    // time: "server_script_7" for script "7". The bare id stays in originalScriptId.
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
    return access().runsHiddenCode(viewer);
}

bool ScriptNode::awaitsConsentFrom(const std::optional<QString> &viewer) const
{
    // A node without cells has nothing to run, so it needs no consent.
    return !customScriptCells.isEmpty() && !hiddenCodeAccepted && hidesCodeFrom(viewer);
}

void ScriptNode::addConnection(const QString &targetId)
{
    // Only this node's list changes; the target's previousConnections needs its own call.
    if (!connections.contains(targetId))
        connections.append(targetId);
}

void ScriptNode::addPreviousConnection(const QString &sourceId)
{
    if (!previousConnections.contains(sourceId))
        previousConnections.append(sourceId);
}

void ScriptNode::removeConnection(const QString &targetId)
{
    connections.removeOne(targetId);
}

void ScriptNode::removePreviousConnection(const QString &sourceId)
{
    previousConnections.removeOne(sourceId);
}

bool ScriptNode::canEdit(const std::optional<QString> &userId) const
{
    // Without the owner check, a public "fork_edit" node that has no owner would be editable by
    // any signed-in user, since canViewCode lets them read it.
    if (!userId || !this->userId)
        return false;
    return access().canViewCode(userId);
}

} // namespace hl
