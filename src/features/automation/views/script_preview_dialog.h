#pragma once

#include "features/automation/models/unified_script_data.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace hl {

class ProviderContainer;
struct CustomScriptModel;
struct ScriptNode;

// Shows one script read-only: its description and, when the viewer may see it, its code cells; a line
// saying what the sharing allows; and "Add to Scenario" or "Edit Script" for the callers that offer
// them. Those callbacks close the dialog themselves before they act. A public script's header offers
// a way to support its owner.
class UnifiedScriptPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    UnifiedScriptPreviewDialog(ProviderContainer &providers, UnifiedScriptData scriptData,
                               std::optional<QString> currentUserId, std::function<void()> onAddToScenario,
                               std::function<void()> onEdit, bool showAddButton, bool showEditButton,
                               QWidget *parent = nullptr);

    // A stored script, with its add button.
    static UnifiedScriptPreviewDialog *fromCustomScriptModel(ProviderContainer &providers,
                                                             std::optional<QString> currentUserId,
                                                             std::function<void()> onAddToScenario,
                                                             const CustomScriptModel &script,
                                                             QWidget *parent);
    // A scenario node, with its edit button.
    static UnifiedScriptPreviewDialog *fromScriptNode(ProviderContainer &providers,
                                                      std::optional<QString> currentUserId,
                                                      std::function<void()> onEdit, const ScriptNode &node,
                                                      QWidget *parent);

    bool canViewCode() const { return m_data.canViewCode(m_viewer); }
    bool canAddToScenario() const { return m_data.canAddToScenario(m_viewer); }
    // Whoever may see the code may edit it.
    bool canEdit() const { return canViewCode(); }
    // A script without an owner counts as the signed-out viewer's own.
    bool isOwnScript() const { return m_data.userId == m_viewer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildDescription();
    QWidget *buildCode();
    QWidget *buildBottomBar(const std::function<void()> &onAdd, const std::function<void()> &onEdit,
                            bool showAdd, bool showEdit);

    ProviderContainer &m_providers;
    UnifiedScriptData m_data;
    std::optional<QString> m_viewer;
};

} // namespace hl
