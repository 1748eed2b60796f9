/*
 * Shows saved scripts as a searchable grid of cards and carries out what is clicked on them. The
 * view model holds the list and its load state: one of its signals leads to showScripts, which
 * refills the cards model, the other to showState, which picks the page of the stack. A click
 * comes back from the grid as a row index and a part number, is matched to a script by id and
 * starts a coroutine through spawn. The panel may be destroyed while such a coroutine waits, so
 * those with work left after a wait hold a QPointer to the panel and test it before they touch the
 * panel again.
 */
#include "features/automation/views/server_script_browser_panel.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/view_models/script_browser_view_model.h"
#include "features/automation/views/hidden_code_question_box.h"
#include "features/automation/views/script_card_delegate.h"
#include "features/automation/views/script_cards_model.h"
#include "features/automation/views/script_preview_dialog.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/dialog_barrier.h"
#include "ui/dialog_colours.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

namespace {

// Pixels by which a grid cell is wider and higher than its card, which leaves the gap between
// cards.
constexpr int gridSpacing = 12;
// What the preview gives back when its "Add to Scenario" was pressed.
constexpr int addChosen = 2;

// HexArgb keeps the alpha channel, as #AARRGGBB, which the plain name() would drop; style sheets
// read that form.
QString panelColourName(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// Row i stands for script i. An empty `viewer` means that nobody is signed in.
QList<ScriptCardRow> cardRowsOf(const QList<CustomScriptModel> &scripts, const std::optional<QString> &viewer)
{
    QList<ScriptCardRow> rows;
    rows.reserve(scripts.size());
    for (const CustomScriptModel &script : scripts)
        rows.append(ScriptCardRow::of(script, viewer));
    return rows;
}

// For failures that bring no notice of their own; a NoticedFailure is shown with its own text
// instead.
const QString addFailedText =
    QStringLiteral("스크립트를 시나리오에 추가하지 못했습니다. 잠시 후 다시 시도해 주세요.");

} // namespace

// The pages are built and the signals connected before the first showScripts, because that call
// already fills the cards and switches the stack. The load starts last, so a state change it makes
// at once finds its listeners in place.
ServerScriptBrowserPanel::ServerScriptBrowserPanel(ProviderContainer &providers, AddScript onAddScript,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_onAddScript(std::move(onAddScript))
    , m_viewModel(new ScriptBrowserViewModel(providers, this))
    , m_cards(new ScriptCardsModel(providers, this))
    , m_delegate(new ScriptCardDelegate(this))
{
    // The style sheet below selects by this name, so the background and the rounded corners stay
    // on the panel and do not spread to its child widgets.
    setObjectName(QStringLiteral("serverScriptBrowserPanel"));
    // A QWidget subclass without a paintEvent of its own paints a style sheet background only with
    // this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#serverScriptBrowserPanel { background: %1; border-radius: 20px; } "
                                 "#serverScriptBrowserPanel QLabel { color: %2; }")
                      .arg(panelColourName(theme::darkPanel), panelColourName(theme::textOnDark)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(buildHeader());

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("scriptSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search scripts..."));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_body = new QStackedWidget(this);
    m_loading = new CustomLoadingIndicator(m_body);
    m_error = buildErrorPage();
    m_empty = buildEmptyPage();
    m_grid = new RowView(m_body);
    m_grid->setObjectName(QStringLiteral("scriptGrid"));
    m_grid->showAsCardGrid();
    m_grid->setUniformItemSizes(true);
    // A view does not take ownership of its delegate; this one lives as long as the panel, its
    // parent.
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_cards);
    // The cast gives the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget *page : {m_loading, m_error, m_empty, static_cast<QWidget *>(m_grid)})
        m_body->addWidget(page);
    layout->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &ScriptBrowserViewModel::filterScripts);
    connect(m_viewModel, &ScriptBrowserViewModel::listStateChanged, this,
            &ServerScriptBrowserPanel::showState);
    connect(m_viewModel, &ScriptBrowserViewModel::shownScriptsChanged, this,
            &ServerScriptBrowserPanel::showScripts);
    connect(m_grid, &RowView::partClicked, this, &ServerScriptBrowserPanel::cardClicked);
    // The viewport is watched rather than the grid, since a scroll bar that comes or goes changes
    // the viewport's width while the grid keeps its size.
    m_grid->viewport()->installEventFilter(this);
    showScripts();
    spawn(this, _loadUserScripts(), QStringLiteral("Error loading scripts: "),
          QStringLiteral("스크립트 목록을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

ServerScriptBrowserPanel::~ServerScriptBrowserPanel() = default;

// A limit belongs to the larger count: 499 gives 1 column, 500 gives 2, 699 still 2 and 700 gives
// 3.
int ServerScriptBrowserPanel::columnsFor(int width)
{
    if (width < 500)
        return 1;
    return width < 700 ? 2 : 3;
}

QWidget *ServerScriptBrowserPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("☁"), header));
    auto *title = new QLabel(QStringLiteral("Saved Scripts"), header);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    row->addWidget(title, 1);
    auto *refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("refreshScripts"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        spawn(this, _loadUserScripts(), QStringLiteral("Error loading scripts: "),
              QStringLiteral("스크립트 목록을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    row->addWidget(refresh);
    return header;
}

// Also sets m_errorText, which showState writes to, so it has to run before showState is first
// called.
QWidget *ServerScriptBrowserPanel::buildErrorPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *title = new QLabel(QStringLiteral("⚠ Error loading scripts"), page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_errorText = new QLabel(page);
    m_errorText->setObjectName(QStringLiteral("scriptsError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    // Leaves room for two lines of text, so a long error does not push the Retry button away: with
    // a line spacing of 16 the label is at most 32 pixels high.
    m_errorText->setMaximumHeight(m_errorText->fontMetrics().lineSpacing() * 2);
    column->addWidget(m_errorText);
    auto *retry = new QPushButton(QStringLiteral("Retry"), page);
    retry->setObjectName(QStringLiteral("retryScripts"));
    connect(retry, &QPushButton::clicked, this, [this] {
        spawn(this, _loadUserScripts(), QStringLiteral("Error loading scripts: "),
              QStringLiteral("스크립트 목록을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

QWidget *ServerScriptBrowserPanel::buildEmptyPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("noScripts"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    for (const QString &line :
         {QStringLiteral("📥"), QStringLiteral("No scripts found"),
          QStringLiteral("Create your first script using"), QStringLiteral("\"Add Custom Script\"")}) {
        auto *label = new QLabel(line, page);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    return page;
}

// Loading is asked first, so during a reload the indicator replaces the cards or an earlier error.
// The choice between the empty page and the grid goes by the same list that showScripts turns into
// cards.
void ServerScriptBrowserPanel::showState()
{
    const auto &state = m_viewModel->listState();
    if (state.isLoading()) {
        m_body->setCurrentWidget(m_loading);
    } else if (state.hasError()) {
        m_errorText->setText(state.errorText());
        m_body->setCurrentWidget(m_error);
    } else {
        m_body->setCurrentWidget(m_viewModel->shownScripts().isEmpty() ? m_empty
                                                                       : static_cast<QWidget *>(m_grid));
    }
}

// Ends in showState because a list that becomes empty, or stops being so, needs another page even
// when the load state has not changed.
void ServerScriptBrowserPanel::showScripts()
{
    m_cards->setRows(cardRowsOf(m_viewModel->shownScripts(), m_viewModel->signedInUserId()));
    showState();
}

// The resize is only observed: the base class returns false, so the viewport still gets the event.
bool ServerScriptBrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The cards fill the grid's width, which is known only once the layout has placed the grid.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        layCards();
    return QWidget::eventFilter(watched, event);
}

// The column count goes by the panel's width, the cell width by the viewport's, so a scroll bar
// narrows the cards without changing the count. With a panel 632 wide and a viewport of 600 there
// are 2 columns, 599 available pixels and cells 299 wide; the card is 287 by 318 and its cell 299
// by 330.
void ServerScriptBrowserPanel::layCards()
{
    const int columns = columnsFor(width());
    // One pixel is held back so that a row of cells stays narrower than the viewport; a row that
    // does not fit would wrap its last card.
    const int available = m_grid->viewport()->width() - 1;
    // The lower bound of 25 keeps the card at least 13 pixels wide, even while the viewport has
    // next to no width.
    const int cellWidth = std::max(available / columns, 2 * gridSpacing + 1);
    const QSize card(cellWidth - gridSpacing, int((cellWidth - gridSpacing) / 0.9));
    // A resize that changes only the height ends here, as the card depends on widths alone. The
    // grid size is tested too, because it is invalid until first set and must be set once even if
    // the delegate already has this card size.
    if (card == m_delegate->cardSize() && m_grid->gridSize().isValid())
        return;
    m_delegate->setCardSize(card);
    m_grid->setGridSize(card + QSize(gridSpacing, gridSpacing));
}

// Turns a click into an action on the script itself. The row gives only the id; if the view model
// no longer shows a script with that id, the click does nothing.
void ServerScriptBrowserPanel::cardClicked(const QModelIndex &index, int part)
{
    const QString id = index.data(ScriptCardsModel::IdRole).toString();
    const QList<CustomScriptModel> &shown = m_viewModel->shownScripts();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&id](const CustomScriptModel &script) { return script.id == id; });
    if (found == shown.end())
        return;
    const CustomScriptModel script = *found;
    switch (part) {
    case ScriptCardDelegate::AddButton:
        // A card that cannot be added swallows the click: the return below keeps it from opening
        // the preview.
        if (index.data(ScriptCardsModel::CanAddRole).toBool())
            spawn(this, _addScriptToScenario(script), QStringLiteral("Error adding script: "),
                  QStringLiteral("스크립트를 시나리오에 추가하지 못했습니다. 다시 시도해 주세요."));
        return;
    case ScriptCardDelegate::DeleteButton:
        spawn(this, _deleteScript(script), QStringLiteral("Error deleting script: "),
              QStringLiteral("스크립트를 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    case ScriptCardDelegate::LikeCounter:
        spawn(this, _toggleLike(script), QStringLiteral("Error toggling script like: "),
              QStringLiteral("좋아요를 반영하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    // A click on the card outside those three parts opens the preview.
    default:
        spawn(this, _showScriptPreviewDialog(script), QStringLiteral("Error previewing script: "),
              QStringLiteral("스크립트 미리보기를 열지 못했습니다. 다시 시도해 주세요."));
    }
}

// Touches no widget itself; the page follows the view model's signals.
QCoro::Task<void> ServerScriptBrowserPanel::_loadUserScripts()
{
    co_await m_viewModel->loadUserScripts();
}

// The script is taken by value, as in the coroutines below, because the caller's copy is gone once
// cardClicked returns while this one still waits.
QCoro::Task<void> ServerScriptBrowserPanel::_showScriptPreviewDialog(CustomScriptModel script)
{
    QPointer<ServerScriptBrowserPanel> self(this);
    // The callback must exist before the dialog it closes, so both share this holder, which is
    // filled after the dialog is made. The QPointer inside turns null when the dialog is deleted,
    // and a late call then does nothing.
    auto preview = std::make_shared<QPointer<QDialog>>();
    auto *dialog = UnifiedScriptPreviewDialog::fromCustomScriptModel(
        m_providers, m_viewModel->signedInUserId(),
        [preview] {
            if (*preview)
                (*preview)->done(addChosen);
        },
        script, this);
    *preview = dialog;
    // The dialog deletes itself, so the outcome is read from the awaited result and the pointer is
    // not used afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showOverWindow(dialog, this);
    const int result = co_await awaitDialog(dialog);
    // addChosen is 2, apart from QDialog's own 0 for rejected and 1 for accepted, so closing the
    // preview in another way adds nothing. The add starts only after the preview has ended.
    if (self && result == addChosen)
        co_await self->_addScriptToScenario(script);
}

// Asks first if the view model has a question about the script, then adds it and hands the new
// node to the host. An exception thrown while asking is not caught here and goes on to the caller;
// one thrown from the add onwards is handled below.
QCoro::Task<void> ServerScriptBrowserPanel::_addScriptToScenario(CustomScriptModel script)
{
    QPointer<ServerScriptBrowserPanel> self(this);
    const std::optional<HiddenCodeQuestion> question = co_await m_viewModel->questionBeforeAdding(script);
    if (!self)
        co_return;
    // Stays false when there was nothing to ask. A refusal returns early, so false never reaches
    // the view model as the answer to a question.
    bool accepted = false;
    if (question) {
        accepted = co_await askHiddenCodeQuestion(this, *question, QStringLiteral("Add and run it here"));
        if (!self || !accepted)
            co_return;
    }
    try {
        std::shared_ptr<ScriptNode> node = co_await self->m_viewModel->addScriptToScenario(script, accepted);
        // An empty callback is skipped, since calling it would throw. What the callback itself
        // throws also lands in the handlers below and is reported as a failed add.
        if (self && self->m_onAddScript)
            self->m_onAddScript(std::move(node));
    } catch (const NoticedFailure &refused) {
        if (self)
            showNotice(self, refused.notice());
    } catch (...) {
        // Logged even when the panel is gone; only the notice needs the panel.
        printWarning(QStringLiteral("Error adding script to scenario: ") +
                     errorText(std::current_exception()));
        if (self)
            showNotice(self, Notice::failure(addFailedText));
    }
}

// Success shows no message here. A result of false gives the notice, while an exception leaves
// through spawn, which was given its own text for it.
QCoro::Task<void> ServerScriptBrowserPanel::_toggleLike(CustomScriptModel script)
{
    QPointer<ServerScriptBrowserPanel> self(this);
    const bool sent = co_await m_viewModel->toggleLike(std::move(script));
    if (self && !sent)
        showNotice(self, Notice::failure(QStringLiteral("Failed to update like status")));
}

QCoro::Task<void> ServerScriptBrowserPanel::_deleteScript(CustomScriptModel script)
{
    // Without a signed-in user nothing is asked and nothing is deleted.
    if (!m_viewModel->signedInUserId())
        co_return;
    QPointer<ServerScriptBrowserPanel> self(this);
    auto *ask = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Delete Script"),
        QStringLiteral("Are you sure you want to delete \"%1\"?\nThis action cannot be undone.")
            .arg(script.name),
        QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("deleteScriptQuestion"));
    keepLightDialogColours(*ask);
    ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    ask->addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(ask);
    // Any answer other than Accepted leaves the script alone.
    if (!self || answer != QDialog::Accepted)
        co_return;
    const bool deleted = co_await self->m_viewModel->deleteScript(script);
    if (!self)
        co_return;
    // The name comes from this coroutine's own copy, so it can still be shown once the script has
    // left the list.
    if (deleted)
        showMessageBar(self, QStringLiteral("Script \"%1\" deleted successfully").arg(script.name),
                       {.severity = Severity::Success});
    else
        showNotice(self, Notice::failure(QStringLiteral("Failed to delete script")));
}

} // namespace hl

#include "moc_server_script_browser_panel.cpp"
