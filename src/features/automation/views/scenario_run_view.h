#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace hl {

class PackageInstallProgress;
class ScenarioRunViewModel;

// What a scenario run shows on its page: the progress box of the cell being run, the message bar at
// the end, the question before code hidden from the user runs, and the results dialog.
class ScenarioRunView : public QObject
{
    Q_OBJECT
public:
    ScenarioRunView(ScenarioRunViewModel &viewModel, QWidget *page);
    ~ScenarioRunView() override;

    // The progress box while a cell runs, else none.
    PackageInstallProgress *progress() const { return m_progress; }

    // The "Results" action: the results dialog, until it is closed.
    QCoro::Task<void> _showScriptResults();

private:
    void showProgress(const QString &message, double fraction, const QString &status);
    void closeProgress();

    QPointer<ScenarioRunViewModel> m_viewModel;
    QWidget *m_page;
    QPointer<PackageInstallProgress> m_progress;
};

} // namespace hl
