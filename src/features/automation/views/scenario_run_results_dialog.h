#pragma once

#include <QDialog>

class QListView;

namespace hl {

class ScenarioRunViewModel;
class ScriptResultCardsModel;

// "Script Execution Results": one card per entry of the run's results, in order, 80 % of the window
// in width and height; it follows a run still going. Its close button clears the results; Escape
// closes it and keeps them.
class ScenarioRunResultsDialog : public QDialog
{
    Q_OBJECT
public:
    ScenarioRunResultsDialog(ScenarioRunViewModel &viewModel, QWidget *parent);

    QListView *list() const { return m_list; }
    ScriptResultCardsModel *model() const { return m_model; }

private:
    void fitToWindow();

    ScriptResultCardsModel *m_model;
    QListView *m_list;
};

} // namespace hl
