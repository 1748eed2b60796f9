#pragma once

#include "features/automation/views/scenario_page_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QVariantAnimation;

namespace hl {

class CustomScriptEditPanel;
class NewScenarioViewModel;
class ProviderContainer;
class ScenarioPageTools;
class ScriptTreeView;
class ServerScriptBrowserPanel;
struct ScriptNode;
struct Notice;

// The automation page: a canvas of Python scripts wired into a directed graph, the cell editor that
// slides in on the right to write or edit one, the stored-script browser, and the app bar's actions.
// Leaving the page ends its Python session and then removes the shared environment.
class NewScenarioScreen : public QWidget
{
    Q_OBJECT
public:
    explicit NewScenarioScreen(ProviderContainer &providers, QWidget *parent = nullptr);
    ~NewScenarioScreen() override;

    NewScenarioViewModel &viewModel() const { return *m_viewModel; }
    ScriptTreeView *treeView() const { return m_treeView; }
    ScenarioPageTools &tools() const { return *m_tools; }
    void setActions(ScenarioPageActions actions);
    // Whether the last run left results to show ("Results").
    void setResultsAvailable(bool available);

    int customScriptPanelWidth() const { return m_panelWidth; }
    // The editor panel's width after a drag of `dx` (leftwards widens it): at least 900, at most the
    // smaller of 0.8 times the page width and 1500.
    static int resizedPanelWidth(int width, int dx, int pageWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QPushButton *appBarButton(const QString &text, const QColor &colour);
    void layoutBody();
    void showAppBarState();
    void showMessage(const Notice &notice);

    QCoro::Task<void> _initializePythonAndEnv();
    QCoro::Task<void> _showPythonPathSettingDialog();
    QCoro::Task<void> _showAddOptions(std::shared_ptr<ScriptNode> node);
    QCoro::Task<void> _showCustomScriptCodePreview(std::shared_ptr<ScriptNode> node);
    QCoro::Task<void> _clearScenario();
    void _openCustomScriptPanel(std::shared_ptr<ScriptNode> editingNode);
    void _closeCustomScriptPanel();
    void _toggleServerScriptBrowser();
    void closeServerScriptBrowser();

    ProviderContainer &m_providers;
    std::unique_ptr<NewScenarioViewModel> m_viewModel;
    // After the view model: goes before it, with the run that uses its session.
    std::unique_ptr<ScenarioPageTools> m_tools;
    ScenarioPageActions m_actions;
    QPushButton *m_results;
    QPushButton *m_loadTemplate;
    QPushButton *m_saveTemplate;
    QPushButton *m_clearScenario;
    QPushButton *m_connect;
    QPushButton *m_restart;
    QPushButton *m_run;
    QWidget *m_body;
    ScriptTreeView *m_treeView;
    QWidget *m_dragHandle;
    QPointer<CustomScriptEditPanel> m_panel;
    std::shared_ptr<ScriptNode> m_editingNode;
    int m_panelWidth = 900;
    QWidget *m_clickAway;
    QPointer<ServerScriptBrowserPanel> m_browser;
    QVariantAnimation *m_browserSlide;
    bool m_centred = false;
    bool m_resultsAvailable = false;
};

} // namespace hl
