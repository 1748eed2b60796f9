/*
 * Turns the signals of a run's view model into a progress box and message bars on the page, and
 * opens the results dialog on request. It also lends the view model a callback for the hidden code
 * question and takes it back on destruction, if the view model still exists.
 */
#include "features/automation/views/scenario_run_view.h"

#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/views/hidden_code_question_box.h"
#include "features/automation/views/package_install_progress.h"
#include "features/automation/views/scenario_run_results_dialog.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <chrono>

namespace hl {

ScenarioRunView::ScenarioRunView(ScenarioRunViewModel &viewModel, QWidget *page)
    : QObject(page), m_viewModel(&viewModel), m_page(page)
{
    connect(&viewModel, &ScenarioRunViewModel::progressShown, this, &ScenarioRunView::showProgress);
    connect(&viewModel, &ScenarioRunViewModel::progressClosed, this, &ScenarioRunView::closeProgress);
    connect(&viewModel, &ScenarioRunViewModel::messageRequested, this, [this](const Notice &notice) {
        MessageBarOptions options;
        options.duration = std::chrono::seconds(notice.severity == Severity::Failure ? 5 : 3);
        showNotice(m_page, notice, options);
    });
    // Captures the page in a guarded pointer and not this object, so a deleted page is seen as
    // null.
    viewModel.setHiddenCodeAsk([host = QPointer<QWidget>(page)](HiddenCodeQuestion question) {
        return askHiddenCodeQuestion(host, std::move(question), QStringLiteral("Run it here"));
    });
}

ScenarioRunView::~ScenarioRunView()
{
    if (m_viewModel)
        m_viewModel->setHiddenCodeAsk({});
}

QCoro::Task<void> ScenarioRunView::_showScriptResults()
{
    if (!m_viewModel)
        co_return;
    auto *dialog = new ScenarioRunResultsDialog(*m_viewModel, m_page);
    // The dialog deletes itself once closed, so it must not be touched after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
}

void ScenarioRunView::showProgress(const QString &message, double fraction, const QString &status)
{
    // The first report opens the box and later ones update it. If the box was closed and deleted
    // in between, the pointer is null and the next report opens a new one.
    if (m_progress) {
        m_progress->setProgress(message, fraction, status);
        return;
    }
    m_progress = new PackageInstallProgress(message, fraction, status, m_page);
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->open();
}

void ScenarioRunView::closeProgress()
{
    if (m_progress)
        m_progress->close();
    // Deletion may come later than close, so the pointer is cleared at once.
    m_progress = nullptr;
}

} // namespace hl

#include "moc_scenario_run_view.cpp"
