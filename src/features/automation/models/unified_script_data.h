/*
 * Holds one script's text, owner, sharing and cell code for showing, whichever of two sources it
 * came from. The factories fill it, and the two checks hand the viewer to a ScriptAccess made from
 * its fields.
 */
#pragma once

#include "features/automation/models/script_access.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

struct CustomScriptModel;
struct ScriptNode;

// What the script preview shows of a stored script or of a scenario node.
struct UnifiedScriptData
{
    // The stored script's id or the node's id, depending on the factory used.
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> userId;
    bool isPublic = false;
    QString shareLevel;
    QStringList cells;

    static UnifiedScriptData fromCustomScriptModel(const CustomScriptModel &script);
    static UnifiedScriptData fromScriptNode(const ScriptNode &node);

    ScriptAccess access() const;
    bool canViewCode(const std::optional<QString> &viewer) const { return access().canViewCode(viewer); }
    bool canAddToScenario(const std::optional<QString> &viewer) const
    {
        return access().canAddToScenario(viewer);
    }
};

} // namespace hl
