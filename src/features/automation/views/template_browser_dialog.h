#pragma once

#include "features/automation/view_models/template_browser_view_model.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;
class QTabWidget;

namespace hl {

class ProviderContainer;
class TemplateTabView;

// Finds a template and loads it: public, own and popular templates with search, paging, preview,
// likes and deletes. Accepted with loadResult() once a template was loaded; closing it gives none.
class TemplateBrowserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateBrowserDialog(ProviderContainer &providers, QWidget *parent = nullptr);
    ~TemplateBrowserDialog() override;

    const std::optional<TemplateLoadResult> &loadResult() const { return m_result; }
    TemplateBrowserViewModel &viewModel() const { return *m_viewModel; }
    TemplateTab currentTab() const;
    TemplateTabView *tabView(TemplateTab tab) const;

    // 0.85 of the window, between 800 x 600 and 1200 x 1000.
    static QSize sizeFor(const QSize &window);

private:
    void showPublic();
    void showMine();
    void showPopular();
    void cardClicked(TemplateTab tab, const QString &templateId, int part);
    std::optional<AutomationTemplateModel> templateOf(TemplateTab tab, const QString &templateId) const;
    void _performSearch();
    QCoro::Task<void> _showTemplatePreview(AutomationTemplateModel model);
    QCoro::Task<void> _loadTemplate(AutomationTemplateModel model);
    QCoro::Task<void> _toggleTemplateLike(TemplateTab tab, AutomationTemplateModel model);
    QCoro::Task<void> _deleteTemplate(TemplateTab tab, AutomationTemplateModel model);
    void notify(const Notice &notice, int seconds = 4);

    ProviderContainer &m_providers;
    TemplateBrowserViewModel *m_viewModel;
    QLineEdit *m_search;
    QTabWidget *m_tabs;
    TemplateTabView *m_public;
    TemplateTabView *m_mine;
    TemplateTabView *m_popular;
    std::optional<TemplateLoadResult> m_result;
};

} // namespace hl
