#pragma once

#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace hl {

struct ScriptNode;

struct AutomationTemplateBuilder
{
    // A new template of the nodes, not stored yet: no id, version "1.0", counts 0, both times now.
    static AutomationTemplateModel createFromScriptNodes(const QString &creatorId,
                                                         const std::optional<QString> &description,
                                                         bool isPublic, const QString &name,
                                                         const QList<std::shared_ptr<ScriptNode>> &nodes,
                                                         const QString &shareLevel);
};

} // namespace hl
