#pragma once

#include "features/automation/models/automation_template_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hl {

class MarkdownDescriptionEditor;
class ProviderContainer;
class SharingSettingsBox;
class TemplateSaveViewModel;
struct ScriptNode;

// Stores the scenario's nodes (never none) as a new template: title, Markdown description and sharing.
// Accepted with the stored template; a failed save keeps the dialog open with everything typed.
class TemplateSaveDialog : public QDialog
{
    Q_OBJECT
public:
    TemplateSaveDialog(ProviderContainer &providers, QList<std::shared_ptr<ScriptNode>> nodes,
                       QWidget *parent = nullptr);
    ~TemplateSaveDialog() override;

    const std::optional<AutomationTemplateModel> &savedTemplate() const { return m_saved; }

private:
    QWidget *buildContents();
    QCoro::Task<void> _saveTemplate();
    void showSaving(bool saving);

    QList<std::shared_ptr<ScriptNode>> m_nodes;
    TemplateSaveViewModel *m_viewModel;
    QLineEdit *m_title;
    QLabel *m_titleError;
    MarkdownDescriptionEditor *m_description;
    SharingSettingsBox *m_sharing;
    QPushButton *m_cancel;
    QPushButton *m_save;
    std::optional<AutomationTemplateModel> m_saved;
};

} // namespace hl
