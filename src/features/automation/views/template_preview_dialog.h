#pragma once

#include "features/automation/models/automation_template_model.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace hl {

class ProviderContainer;

// One template before it is loaded: its name, its Markdown description, whether the user may load
// it, and for another user's public template a way to support its creator.
class TemplatePreviewDialog : public QDialog
{
    Q_OBJECT
public:
    TemplatePreviewDialog(ProviderContainer &providers, AutomationTemplateModel model,
                          std::optional<QString> userId, std::function<void()> onLoad,
                          QWidget *parent = nullptr);

    bool isOwnTemplate() const;
    bool canLoadTemplate() const;

private:
    QWidget *_buildHeader();
    QWidget *_buildContent();
    QWidget *_buildActions();

    ProviderContainer &m_providers;
    AutomationTemplateModel m_template;
    std::optional<QString> m_userId;
    std::function<void()> m_onLoad;
};

} // namespace hl
