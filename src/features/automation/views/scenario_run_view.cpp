#include "features/automation/views/scenario_run_view.h"

#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/views/package_install_progress.h"
#include "features/automation/views/scenario_run_results_dialog.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QMessageBox>

#include <chrono>

namespace hl {

namespace {

// Whether the user agrees to run code hidden from them; the same question the script browser asks.
QCoro::Task<bool> askAboutHiddenCode(QPointer<QWidget> host, HiddenCodeQuestion question)
{
    if (!host)
        co_return false;
    auto *ask =
        new QMessageBox(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton, host);
    ask->setObjectName(QStringLiteral("hiddenCodeQuestion"));
    ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    ask->addButton(QStringLiteral("Run it here"), QMessageBox::AcceptRole);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(ask);
    co_return answer == QDialog::Accepted;
}

} // namespace

ScenarioRunView::ScenarioRunView(ScenarioRunViewModel &viewModel, QWidget *page)
    : QObject(page), m_viewModel(&viewModel), m_page(page)
{
    connect(&viewModel, &ScenarioRunViewModel::progressShown, this, &ScenarioRunView::showProgress);
    connect(&viewModel, &ScenarioRunViewModel::progressClosed, this, &ScenarioRunView::closeProgress);
    connect(&viewModel, &ScenarioRunViewModel::messageRequested, this,
            [this](const QString &text, bool failed) {
                MessageBarOptions options;
                options.duration = std::chrono::seconds(failed ? 5 : 3);
                if (failed)
                    options.colour = theme::messageRed;
                showMessageBar(m_page, text, options);
            });
    viewModel.setHiddenCodeAsk([host = QPointer<QWidget>(page)](HiddenCodeQuestion question) {
        return askAboutHiddenCode(host, std::move(question));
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
}

void ScenarioRunView::showProgress(const QString &message, double fraction, const QString &status)
{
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
    m_progress = nullptr;
}

} // namespace hl
