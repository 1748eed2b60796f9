#pragma once

#include <QList>

#include <QCoroTask>

#include <memory>

namespace hl {

class CustomScriptRepository;
struct ScriptNode;

// The nodes as a public template may hold them. Every signed-in user reads a public template, so a node
// names the stored script it came from only when that script is public, as the backend says now; the
// id of any other script would let a reader claim it (see trustedTemplateNodes). Nodes that lose their
// id are copies: the scenario's own nodes stay as they are. Throws AppException for a failed read.
QCoro::Task<QList<std::shared_ptr<ScriptNode>>>
nodesForPublicTemplate(QList<std::shared_ptr<ScriptNode>> nodes,
                       std::shared_ptr<CustomScriptRepository> scripts);

} // namespace hl
