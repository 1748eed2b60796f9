/*
 * Remembers the hidden nodes a question was asked about as copies of their id, name, owner and
 * cells, and compares a node's present values with them, so editing a node afterwards ends its
 * cover.
 */
#include "features/automation/view_models/hidden_code_consent.h"

#include "features/automation/models/script_node.h"

namespace hl {

HiddenCodeConsent::HiddenCodeConsent(const QList<std::shared_ptr<ScriptNode>> &nodes)
{
    m_asked.reserve(nodes.size());
    for (const std::shared_ptr<ScriptNode> &node : nodes)
        m_asked.append(askedAbout(*node));
}

bool HiddenCodeConsent::covers(const ScriptNode &node) const
{
    return m_asked.contains(askedAbout(node));
}

HiddenCodeConsent::Asked HiddenCodeConsent::askedAbout(const ScriptNode &node)
{
    return {.id = node.id, .name = node.name, .owner = node.userId, .cells = node.customScriptCells};
}

} // namespace hl
