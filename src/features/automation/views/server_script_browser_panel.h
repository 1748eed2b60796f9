#pragma once

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace hl {

class ProviderContainer;
class RowView;
class ScriptBrowserViewModel;
class ScriptCardDelegate;
class ScriptCardsModel;
struct CustomScriptModel;
struct ScriptNode;

// The saved-scripts panel of the scenario builder: the user's own stored scripts and other users'
// public ones as cards in a grid, a search by name, and per card a preview, a like, adding it to the
// scenario and, for own scripts, deleting it. Its host places and slides it; the panel loads the list
// when it is made.
class ServerScriptBrowserPanel : public QWidget
{
    Q_OBJECT
public:
    using AddScript = std::function<void(std::shared_ptr<ScriptNode>)>;

    ServerScriptBrowserPanel(ProviderContainer &providers, AddScript onAddScript, QWidget *parent = nullptr);
    ~ServerScriptBrowserPanel() override;

    ScriptBrowserViewModel &viewModel() const { return *m_viewModel; }
    // Columns of the grid for the panel's width: 1 below 500, 2 below 700, else 3.
    static int columnsFor(int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildErrorPage();
    QWidget *buildEmptyPage();
    void showState();
    void showScripts();
    void layCards();
    void cardClicked(const QModelIndex &index, int part);

    QCoro::Task<void> _loadUserScripts();
    QCoro::Task<void> _showScriptPreviewDialog(CustomScriptModel script);
    QCoro::Task<void> _addScriptToScenario(CustomScriptModel script);
    QCoro::Task<void> _toggleLike(CustomScriptModel script);
    QCoro::Task<void> _deleteScript(CustomScriptModel script);

    ProviderContainer &m_providers;
    AddScript m_onAddScript;
    ScriptBrowserViewModel *m_viewModel;
    ScriptCardsModel *m_cards;
    ScriptCardDelegate *m_delegate;
    QLineEdit *m_search;
    QStackedWidget *m_body;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_empty;
    RowView *m_grid;
};

} // namespace hl
