#pragma once

#include "features/automation/models/automation_template_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class CustomScriptRepository;
struct ScriptNode;

// The nodes of `model` with owners the viewer can trust. A template's document is written by its
// creator, who could name anyone as a node's owner, the viewer included, to pass their code off as
// the viewer's own. So in a template of another user a node keeps an owner other than the creator
// only when the stored script it names is that owner's, as the backend says, and holds the node's
// cells, which must be there; it then takes that script's sharing. Every other such node is the
// creator's and names no stored script, so its code is asked about like the creator's and it can
// never update a script. The viewer's own templates are taken as written. Throws AppException for a
// malformed document or a failed read.
QCoro::Task<QList<std::shared_ptr<ScriptNode>>>
trustedTemplateNodes(AutomationTemplateModel model, std::optional<QString> viewerId,
                     std::shared_ptr<CustomScriptRepository> scripts);

} // namespace hl
