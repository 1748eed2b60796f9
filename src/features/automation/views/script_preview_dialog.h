#pragma once

#include "features/automation/models/unified_script_data.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace hl {

struct CustomScriptModel;
struct ScriptNode;

// Shows one script read-only: its description and, when the viewer may see it, its code cells; a line
// saying what the sharing allows; and "Add to Scenario" or "Edit Script" for the callers that offer
// them. Those callbacks close the dialog themselves before they act.
class UnifiedScriptPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    UnifiedScriptPreviewDialog(UnifiedScriptData scriptData, std::optional<QString> currentUserId,
                               std::function<void()> onAddToScenario, std::function<void()> onEdit,
                               bool showAddButton, bool showEditButton, QWidget *parent = nullptr);

    // A stored script, with its add button.
    static UnifiedScriptPreviewDialog *fromCustomScriptModel(std::optional<QString> currentUserId,
                                                             std::function<void()> onAddToScenario,
                                                             const CustomScriptModel &script,
                                                             QWidget *parent);
    // A scenario node, with its edit button.
    static UnifiedScriptPreviewDialog *fromScriptNode(std::optional<QString> currentUserId,
                                                      std::function<void()> onEdit, const ScriptNode &node,
                                                      QWidget *parent);

    bool canViewCode() const { return m_data.canViewCode(m_viewer); }
    bool canAddToScenario() const { return m_data.canAddToScenario(m_viewer); }
    // Whoever may see the code may edit it.
    bool canEdit() const { return canViewCode(); }
    bool isOwnScript() const { return m_data.userId == m_viewer; }

private:
    QWidget *buildHeader();
    QWidget *buildDescription();
    QWidget *buildCode();
    QWidget *buildBottomBar(const std::function<void()> &onAdd, const std::function<void()> &onEdit,
                            bool showAdd, bool showEdit);

    UnifiedScriptData m_data;
    std::optional<QString> m_viewer;
};

} // namespace hl
