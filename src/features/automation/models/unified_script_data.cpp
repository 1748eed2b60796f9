/*
 * Copies a stored script or a scenario node into the one shape the preview shows, so that both
 * answer access questions by the same ScriptAccess rule. The result is a snapshot: later changes
 * to the script or node do not reach it.
 */
#include "features/automation/models/unified_script_data.h"

#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"

namespace hl {

UnifiedScriptData UnifiedScriptData::fromCustomScriptModel(const CustomScriptModel &script)
{
    return {.id = script.id,
            .name = script.name,
            .description = script.description,
            .userId = script.userId,
            .isPublic = script.isPublic,
            .shareLevel = script.shareLevel,
            .cells = script.cellCodes()};
}

UnifiedScriptData UnifiedScriptData::fromScriptNode(const ScriptNode &node)
{
    // This is the node's own id, such as "server_script_7", not its originalScriptId.
    return {.id = node.id,
            .name = node.name,
            .description = node.description,
            .userId = node.userId,
            .isPublic = node.isPublic,
            .shareLevel = node.shareLevel,
            .cells = node.customScriptCells};
}

ScriptAccess UnifiedScriptData::access() const
{
    return {.ownerId = userId, .isPublic = isPublic, .shareLevel = shareLevel};
}

} // namespace hl
