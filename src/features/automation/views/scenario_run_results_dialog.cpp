/*
 * Shows a run's results as cards in a frameless dialog. Each scriptResultsChanged hands the view
 * model's current results to the cards model and lays the list out again, so the dialog can be
 * opened before the run ends. A click on a card goes to the model, which toggles it, and then to
 * the delegate, which announces the new size.
 */
#include "features/automation/views/scenario_run_results_dialog.h"

#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/views/script_result_card.h"
#include "features/automation/views/script_result_cards_model.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

ScenarioRunResultsDialog::ScenarioRunResultsDialog(ScenarioRunViewModel &viewModel, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_model(new ScriptResultCardsModel(this))
    , m_list(new QListView)
{
    setObjectName(QStringLiteral("scriptResultsDialog"));
    // With the window itself see-through, only resultsBox is painted, and its rounded corners show
    // what lies behind the dialog.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("resultsBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        theme::styleSheet(QStringLiteral("#resultsBox { background: %1; border-radius: 20px; }"
                                         "#resultsTitle { color: %2; font-size: 20px; font-weight: bold; }"
                                         "#closeResults { color: %2; border: none; font-size: 18px; }"
                                         "QListView { background: transparent; border: none; }"),
                          {theme::runPanel, theme::textOnDark}));

    auto *title = new QLabel(QStringLiteral("Script Execution Results"));
    title->setObjectName(QStringLiteral("resultsTitle"));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeResults"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    // Guarded, because the view model may be gone when the button is pressed.
    const QPointer<ScenarioRunViewModel> results(&viewModel);
    connect(close, &QToolButton::clicked, this, [this, results] {
        // Closes first, so that the cards are not emptied in front of the user.
        accept();
        if (results)
            results->clearResults();
    });
    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);

    m_list->setModel(m_model);
    auto *card = new ScriptResultCard(m_list);
    m_list->setItemDelegate(card);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    connect(m_list, &QListView::clicked, this, [this, card](const QModelIndex &index) {
        m_model->toggleExpanded(index.row());
        // The view lays out its items again on this signal, which gives the toggled card its new
        // height.
        Q_EMIT card->sizeHintChanged(m_model->index(index.row()));
    });

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 16, 12, 16);
    column->addLayout(header);
    column->addWidget(m_list, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(box);

    // Holding the view model by reference works because this runs only here in the constructor and
    // on a signal from that same view model, whose connection ends with it.
    const auto follow = [this, &viewModel] {
        m_model->setResults(viewModel.scriptResults());
        m_list->doItemsLayout();
    };
    connect(&viewModel, &ScenarioRunViewModel::scriptResultsChanged, this, follow);
    // Fills in the results that are there before the first signal.
    follow();
    fitToWindow();
}

// Takes 80 % of the parent's window and centres the dialog on it; without a parent, size and place
// are left alone. In a window of 1000 by 700 the dialog is 800 by 560, set in by 100 and 70
// pixels. It runs once, so the dialog does not follow a later resize of the window.
void ScenarioRunResultsDialog::fitToWindow()
{
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QSize size = window->size() * 0.8;
    resize(size);
    move(window->mapToGlobal(
        QPoint((window->width() - size.width()) / 2, (window->height() - size.height()) / 2)));
}

} // namespace hl

#include "moc_scenario_run_results_dialog.cpp"
