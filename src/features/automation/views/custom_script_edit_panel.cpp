/*
 * Builds the script editor as a row: the editor column, a drag handle and, while it is open, the
 * assistant's drawer. Buttons and cards call the view model, and its cell signals then change the
 * cards, so a handler here does not touch m_cards itself. m_cards follows the order of the view
 * model's cells, which makes a card's position there its cell's index; handlers look it up at the
 * moment of use, because moves and removals shift it. Save passes the name and code to the host by
 * signal, while the cloud save is a coroutine that the panel may not outlive.
 */
#include "features/automation/views/custom_script_edit_panel.h"

#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/view_models/script_cloud_save_view_model.h"
#include "features/automation/views/assistant_drawer.h"
#include "features/automation/views/code_cell_card.h"
#include "features/automation/views/script_save_dialog.h"
#include "ui/await_dialog.h"
#include "ui/drag_handle.h"
#include "ui/message_bar.h"
#include "ui/select_all_on_focus.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

const QString defaultScriptName = QStringLiteral("Custom Script");

// What the console tells of the script the editor opens on, and of the cells it starts with.
void printOpening(const std::optional<EditedScript> &edited, int cellCount)
{
    if (!edited) {
        printLine(QStringLiteral("Create mode - New script"));
    } else {
        printLine(QStringLiteral("Edit mode - Loading existing script: ") + edited->name);
        printLine(QStringLiteral("Existing cells count: ") + QString::number(edited->cellCodes.size()));
    }
    // An edited script without cells takes the else branch as well: it logs a count of 0 and then
    // the new empty cell.
    if (edited && !edited->cellCodes.isEmpty()) {
        printLine(QStringLiteral("Loading %1 existing cells").arg(edited->cellCodes.size()));
        for (qsizetype i = 0; i < edited->cellCodes.size(); ++i) {
            const QString &code = edited->cellCodes.at(i);
            // The code goes in with the last arg() call, so a "%1" inside it is printed as it
            // stands. A cell of 60 characters shows its first 50.
            printLine(QStringLiteral("Loading cell %1: %2...")
                          .arg(i + 1)
                          .arg(code.isEmpty() ? QStringLiteral("(empty)") : code.left(50)));
        }
    } else {
        printLine(QStringLiteral("Creating new empty cell"));
    }
    printLine(QStringLiteral("Total cells initialized: ") + QString::number(cellCount));
}

// The first caption doubles as the object name and stays so: the cloud button is still named "Save
// to Cloud" while its caption reads "Saving...".
QPushButton *panelButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(text);
    return button;
}

} // namespace

// An empty `edited` means create mode: the default name, an empty ScriptOrigin and a "Save" button
// instead of "Update". The order of the body matters: the widgets come first, then the view
// model's signals are connected, then the cards are filled, and the session starts last, when its
// state changes can already reach the chip.
CustomScriptEditPanel::CustomScriptEditPanel(ProviderContainer &providers, std::optional<EditedScript> edited,
                                             QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_viewModel(
          std::make_unique<CustomScriptEditViewModel>(providers, edited ? edited->cellCodes : QStringList()))
    , m_cloudSave(new ScriptCloudSaveViewModel(
          providers,
          edited ? ScriptOrigin{edited->originalScriptId, edited->ownerId, edited->sharing} : ScriptOrigin{},
          this))
    , m_isEditing(edited.has_value())
    , m_sessionChip(new QLabel(this))
    , m_name(new QLineEdit(edited ? edited->name : defaultScriptName, this))
    , m_cellsLayout(new QVBoxLayout)
    , m_dropLine(nullptr)
    , m_row(new QHBoxLayout(this))
    , m_assistantButton(new QToolButton(this))
    , m_drawerHandle(new DragHandle(DragHandle::Column::Right, this))
    , m_drawerWidth(EnhancedChatDrawer::minimumWidth)
{
    setObjectName(QStringLiteral("customScriptEditPanel"));
    printOpening(edited, m_viewModel->cellCount());
    // A QWidget subclass paints the background of its style sheet only with this attribute; the
    // drop line below needs it too.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral(
            // The labels of the editor column only: the assistant's drawer beside it has its own look.
            "#customScriptEditPanel { background: %1; } #scriptEditor QLabel { color: %2; }")
            .arg(theme::editorPanel.name(), theme::editorText.name()));

    auto *title = new QLabel(
        m_isEditing ? QStringLiteral("Edit Python Script") : QStringLiteral("Create Python Script"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    m_sessionChip->setObjectName(QStringLiteral("sessionChip"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closePanel"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close Panel"));
    connect(close, &QToolButton::clicked, this, &CustomScriptEditPanel::closeRequested);
    m_assistantButton->setObjectName(QStringLiteral("openAssistant"));
    m_assistantButton->setText(QStringLiteral("✨"));
    m_assistantButton->setToolTip(QStringLiteral("AI Assistant"));
    connect(m_assistantButton, &QToolButton::clicked, this, &CustomScriptEditPanel::_toggleChatDrawer);
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addWidget(m_sessionChip);
    header->addStretch(1);
    header->addWidget(m_assistantButton);
    header->addWidget(close);

    m_name->setObjectName(QStringLiteral("scriptName"));
    m_name->setPlaceholderText(QStringLiteral("Script Name"));
    // Light text on the dark panel; the application's field style is for light pages.
    m_name->setStyleSheet(theme::styleSheet(
        QStringLiteral("#scriptName { color: %1; background: %2; border: none; border-bottom: 1px solid %3;"
                       " padding: 6px 4px; selection-background-color: %4; selection-color: %5; }"
                       " #scriptName:focus { border-bottom: 1px solid %4; }"),
        {theme::editorText, theme::editorCard, theme::editorBorder, theme::accent, theme::onAccent}));
    // The style sheet above names no placeholder colour, so it is set through the palette.
    // Starting from the field's own palette leaves the other roles as they are.
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::PlaceholderText, theme::hintOnDark);
    m_name->setPalette(namePalette);
    // A new script's name is a stand-in: typing replaces it.
    if (!m_isEditing)
        selectAllOnFocusUntilEdited(m_name);

    auto *cells = new QWidget;
    auto *cellsColumn = new QVBoxLayout(cells);
    cellsColumn->addLayout(m_cellsLayout);
    // Takes the spare height, so that a few cards stay together at the top. It belongs to the
    // outer column, not to m_cellsLayout, where it would count as an item among the cards.
    cellsColumn->addStretch(1);
    m_cellsLayout->setSpacing(12);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(cells);
    cells->setStyleSheet(QStringLiteral("background: %1;").arg(theme::editorPanel.name()));
    // A child of the same widget as the cards but in no layout: showing it pushes no card aside,
    // and it shares the coordinates of the cards' geometry().
    m_dropLine = new QWidget(cells);
    m_dropLine->setObjectName(QStringLiteral("cellDropLine"));
    m_dropLine->setAttribute(Qt::WA_StyledBackground);
    m_dropLine->setStyleSheet(QStringLiteral("background: %1;").arg(theme::accent.name()));
    m_dropLine->hide();

    auto *addCell = panelButton(QStringLiteral("Add Cell"), this);
    auto *runAll = panelButton(QStringLiteral("Run All"), this);
    auto *restart = panelButton(QStringLiteral("Restart"), this);
    auto *cloud = panelButton(QStringLiteral("Save to Cloud"), this);
    auto *cancel = panelButton(QStringLiteral("Cancel"), this);
    auto *save = panelButton(m_isEditing ? QStringLiteral("Update") : QStringLiteral("Save"), this);
    // Only asks for the cell; its card is made when cellInserted comes back.
    connect(addCell, &QPushButton::clicked, this, [this] { m_viewModel->onCreateNewCell(); });
    connect(runAll, &QPushButton::clicked, this, [this] {
        spawn(this, m_viewModel->executeAllCells(), QStringLiteral("Error running all cells: "),
              QStringLiteral("셀을 모두 실행하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(restart, &QPushButton::clicked, this, [this] {
        spawn(this, m_viewModel->restartSession(), QStringLiteral("Error restarting Python session: "),
              QStringLiteral("Python 세션을 다시 시작하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(cloud, &QPushButton::clicked, this, [this] {
        spawn(this, _saveToSupabase(), QStringLiteral("Error saving to the cloud: "),
              QStringLiteral("스크립트를 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    // A second click while the first save is writing would store a second copy.
    connect(m_cloudSave, &ScriptCloudSaveViewModel::savingChanged, cloud, [cloud](bool saving) {
        cloud->setEnabled(!saving);
        cloud->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save to Cloud"));
    });
    connect(cancel, &QPushButton::clicked, this, &CustomScriptEditPanel::closeRequested);
    connect(save, &QPushButton::clicked, this, &CustomScriptEditPanel::save);
    auto *runRow = new QHBoxLayout;
    runRow->addStretch(1);
    runRow->addWidget(addCell);
    runRow->addWidget(runAll);
    runRow->addWidget(restart);
    runRow->addStretch(1);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(cloud);
    saveRow->addStretch(1);
    saveRow->addWidget(cancel);
    saveRow->addWidget(save);

    auto *editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("scriptEditor"));
    auto *layout = new QVBoxLayout(editor);
    layout->addLayout(header);
    layout->addWidget(m_name);
    layout->addWidget(scroll, 1);
    layout->addLayout(runRow);
    layout->addLayout(saveRow);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The stretch gives the editor all the width that the handle and the fixed-width drawer leave.
    m_row->addWidget(editor, 1);
    m_row->addWidget(m_drawerHandle);
    m_drawerHandle->setLine(4, 2, theme::editorBorder);
    m_drawerHandle->setCursor(Qt::SizeHorCursor);
    m_drawerHandle->hide();
    connect(m_drawerHandle, &DragHandle::resized, this, [this](double size) {
        // The width is kept outside the drawer, so the next one opens as wide as the last. The
        // conversion drops the fraction: 420.7 becomes 420.
        m_drawerWidth = int(size);
        if (m_drawer)
            m_drawer->setFixedWidth(m_drawerWidth);
    });

    CustomScriptEditViewModel *viewModel = m_viewModel.get();
    connect(viewModel, &CustomScriptEditViewModel::cellInserted, this, [this](int index) {
        insertCard(index);
        // A new cell shifts the numbers of those after it, and a second cell changes the last
        // argument showCard passes for the first, so all cards are refreshed.
        showAllCards();
    });
    connect(viewModel, &CustomScriptEditViewModel::cellRemoved, this, [this](int index) {
        // Taken out of m_cards at once, so that the indexes of the remaining cards match the view
        // model again before showAllCards reads them.
        CodeCellCard *card = m_cards.takeAt(index);
        // The card lives on until the event loop deletes it; without a name, a search by object
        // name no longer finds it.
        card->setObjectName(QString());
        // The removal can start in this card's own deleteRequested signal, so deleting it right
        // here would destroy an object whose signal is still being delivered.
        card->deleteLater();
        showAllCards();
    });
    connect(viewModel, &CustomScriptEditViewModel::cellMoved, this, [this](int from, int to) {
        // `to` counts positions after the card has been taken out. With A B C D, moving 0 to 2
        // leaves B C D and then gives B C A D; the layout repeats the same two steps.
        CodeCellCard *card = m_cards.takeAt(from);
        m_cards.insert(to, card);
        m_cellsLayout->removeWidget(card);
        m_cellsLayout->insertWidget(to, card);
        showAllCards();
    });
    connect(viewModel, &CustomScriptEditViewModel::cellChanged, this, &CustomScriptEditPanel::showCard);
    // The chip's text depends on both session flags, so either change works it out afresh.
    connect(viewModel, &CustomScriptEditViewModel::sessionActiveChanged, this,
            &CustomScriptEditPanel::showSessionState);
    connect(viewModel, &CustomScriptEditViewModel::preparingSessionChanged, this,
            &CustomScriptEditPanel::showSessionState);
    connect(viewModel, &CustomScriptEditViewModel::messageRequested, this, [this](const Notice &notice) {
        MessageBarOptions options;
        // A failure stays for 4 seconds, other notices for 2.
        options.duration = std::chrono::seconds(notice.severity == Severity::Failure ? 4 : 2);
        showNotice(this, notice, options);
    });

    // These cells existed before cellInserted was connected, so their cards are made by hand. They
    // are filled only afterwards, in one pass.
    for (int i = 0; i < m_viewModel->cellCount(); ++i)
        insertCard(i);
    showAllCards();
    showSessionState();
    spawn(this, m_viewModel->startSession(), QStringLiteral("Failed to start Python session: "),
          QStringLiteral("Python 세션을 시작하지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

// Defined here, where CustomScriptEditViewModel is a complete type: the header only declares it,
// and unique_ptr needs the full type to delete it.
CustomScriptEditPanel::~CustomScriptEditPanel() = default;

// Searches by pointer, since a card does not hold its index here. The result is -1 for a card
// already taken out of m_cards, which dropCard checks.
int CustomScriptEditPanel::indexOfCard(const CodeCellCard *card) const
{
    return int(m_cards.indexOf(card));
}

// The dragged card is skipped, so the result is an index into the list without it, just what the
// take-and-insert of cellMoved expects. With middles at 100, 200, 300 and 400, dragging the first
// card to 320 counts 200 and 300 and gives 2. The result runs from 0 to the number of other cards;
// a middle exactly at the pointer is not counted.
int CustomScriptEditPanel::dropIndex(const CodeCellCard *dragged, const QPoint &globalPosition) const
{
    int index = 0;
    for (const CodeCellCard *card : m_cards) {
        if (card == dragged)
            continue;
        // Both sides are compared in global coordinates, so the scroll position needs no
        // correction.
        const int middle = card->mapToGlobal(QPoint(0, card->height() / 2)).y();
        if (middle < globalPosition.y())
            ++index;
    }
    return index;
}

void CustomScriptEditPanel::showDropTarget(const CodeCellCard *dragged, const QPoint &globalPosition)
{
    QWidget *cells = m_dropLine->parentWidget();
    const int index = dropIndex(dragged, globalPosition);
    // The same cards in the same order as dropIndex counts, so its result can index this list; a
    // result equal to the size means after the last one.
    QList<const CodeCellCard *> others;
    for (const CodeCellCard *card : std::as_const(m_cards)) {
        if (card != dragged)
            others.append(card);
    }
    // The line sits in the gap above the card it would land before, or below the last one.
    const int y = index < others.size() ? others.at(index)->geometry().top() - m_cellsLayout->spacing() / 2
                                        : (others.isEmpty() ? 0 : others.last()->geometry().bottom() + 4);
    m_dropLine->setGeometry(0, std::max(0, y - 1), cells->width(), 3);
    // Cards are added after the line was created and so would lie above it.
    m_dropLine->raise();
    m_dropLine->show();
}

// Moves no widget itself: moveCell is asked, and the cellMoved handler rearranges the cards. The
// line is hidden first, so it goes away even when the drop changes nothing.
void CustomScriptEditPanel::dropCard(CodeCellCard *dragged, const QPoint &globalPosition)
{
    m_dropLine->hide();
    const int from = indexOfCard(dragged);
    const int to = dropIndex(dragged, globalPosition);
    // Equal indexes mean the card was dropped in its own place: the second of three cards,
    // released where it was, has one middle above it, so both are 1.
    if (from >= 0 && to != from)
        m_viewModel->moveCell(from, to);
}

// Leaves the new card unfilled; callers follow up with showAllCards. The card gets its parent when
// the layout takes it in. The handlers capture the card rather than `index`, which would be out of
// date after the next insertion, move or removal.
void CustomScriptEditPanel::insertCard(int index)
{
    auto *card = new CodeCellCard;
    m_cards.insert(index, card);
    m_cellsLayout->insertWidget(index, card);
    connect(card, &CodeCellCard::runRequested, this, [this, card] {
        spawn(this, m_viewModel->executeCell(indexOfCard(card)), QStringLiteral("Error running a cell: "),
              QStringLiteral("셀을 실행하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(card, &CodeCellCard::deleteRequested, this,
            [this, card] { m_viewModel->removeCell(indexOfCard(card)); });
    connect(card, &CodeCellCard::gripMoved, this,
            [this, card](const QPoint &globalPosition) { showDropTarget(card, globalPosition); });
    connect(card, &CodeCellCard::gripReleased, this,
            [this, card](const QPoint &globalPosition) { dropCard(card, globalPosition); });
    connect(card, &CodeCellCard::codeEdited, this,
            [this, card](const QString &code) { m_viewModel->setCellCode(indexOfCard(card), code); });
}

// Shows the cell under a number counted from 1. An index with no card in m_cards is ignored.
void CustomScriptEditPanel::showCard(int index)
{
    if (index >= 0 && index < m_cards.size())
        m_cards[index]->showCell(m_viewModel->cell(index), index + 1, m_viewModel->cellCount() > 1);
}

void CustomScriptEditPanel::showAllCards()
{
    for (int i = 0; i < m_cards.size(); ++i)
        showCard(i);
}

// An active session wins over one being prepared, so "Preparing Python..." appears only while no
// session is active.
void CustomScriptEditPanel::showSessionState()
{
    const bool active = m_viewModel->isSessionActive();
    const bool preparing = !active && m_viewModel->isPreparingSession();
    m_sessionChip->setText(active      ? QStringLiteral("Active")
                           : preparing ? QStringLiteral("Preparing Python...")
                                       : QStringLiteral("Inactive"));
    // The single arg() fills both places of %1, giving the text and the border the same colour.
    m_sessionChip->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 8px;")
            .arg((active      ? theme::sessionActive
                  : preparing ? theme::messageOrange
                              : theme::sessionInactive)
                     .name()));
}

// m_drawer is the open or closed state: null means closed. The assistant button shows only while
// it is null, and the handle only while it is set.
void CustomScriptEditPanel::_toggleChatDrawer()
{
    if (m_drawer) {
        m_drawer->hide();
        // The drawer can call this itself through the callback it was given, so it is hidden at
        // once but deleted only from the event loop. Clearing m_drawer lets the next call build a
        // new one.
        m_drawer->deleteLater();
        m_drawer = nullptr;
        m_drawerHandle->hide();
        m_assistantButton->show();
        return;
    }
    m_drawer = new EnhancedChatDrawer(
        m_providers, [this] { _toggleChatDrawer(); }, *m_viewModel, this);
    m_drawer->setFixedWidth(m_drawerWidth);
    m_row->addWidget(m_drawer);
    // The upper limit depends on the window's present width, so it is worked out at each opening
    // and again in _resizeChatDrawer.
    m_drawerHandle->setRange(EnhancedChatDrawer::minimumWidth,
                             EnhancedChatDrawer::maximumWidthFor(window()->width()));
    m_drawerHandle->setSize(m_drawerWidth);
    m_drawerHandle->show();
    m_assistantButton->hide();
}

// Sets no width itself: the drag goes through the handle, and m_drawerWidth changes only in the
// handler of its resized signal. The range and size are set first, so that dx counts from the
// present width.
void CustomScriptEditPanel::_resizeChatDrawer(int dx)
{
    m_drawerHandle->setRange(EnhancedChatDrawer::minimumWidth,
                             EnhancedChatDrawer::maximumWidthFor(window()->width()));
    m_drawerHandle->setSize(m_drawerWidth);
    m_drawerHandle->dragBy(dx);
}

// Cells that hold nothing but white space, such as "" and " \n", count as no script: the panel
// asks to be closed and stores nothing. One cell with code is enough to send them all, blank ones
// included.
void CustomScriptEditPanel::save()
{
    const QStringList codes = m_viewModel->getCurrentCells();
    const bool hasCode = std::any_of(codes.begin(), codes.end(),
                                     [](const QString &code) { return !code.trimmed().isEmpty(); });
    if (!hasCode) {
        Q_EMIT closeRequested();
        return;
    }
    // Trimming serves only the test for a blank name; a name with text in it is passed on as
    // typed.
    const QString name = m_name->text().trimmed().isEmpty() ? defaultScriptName : m_name->text();
    Q_EMIT saveRequested(name, codes);
}

QCoro::Task<void> CustomScriptEditPanel::_saveToSupabase()
{
    // Each co_await below can resume after the panel is destroyed, so `self` is tested after each
    // before a member is used.
    QPointer<CustomScriptEditPanel> self(this);
    // Read once, before the first wait: cell edits made later are not part of this save. The name
    // is read only when the dialog is built.
    const QStringList cells = m_viewModel->getCurrentCells();
    // Checked before anything is awaited, so a refused script never opens the dialog.
    if (const std::optional<QString> refusal = m_cloudSave->refusalToSave(cells)) {
        showNotice(this, Notice::failure(*refusal));
        co_return;
    }
    // A second click while the sharing is read would open a second dialog.
    if (m_readingSharing)
        co_return;
    m_readingSharing = true;
    const std::optional<ScriptSharing> sharing = co_await m_cloudSave->currentSharing();
    if (!self)
        co_return;
    m_readingSharing = false;
    auto *dialog = new ScriptSaveDialog(m_name->text(), m_cloudSave->isExistingServerScript(),
                                        m_cloudSave->isOwner(), sharing, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(dialog);
    // `self` must be tested first: the dialog is the panel's child and is destroyed with it, so
    // its choice may be read only while the panel exists.
    if (!self || answer != QDialog::Accepted || !dialog->choice())
        co_return;
    // Copied out, because the dialog deletes itself on closing and must not be needed across the
    // next wait.
    const ScriptSaveChoice choice = *dialog->choice();
    const ScriptCloudSaveOutcome outcome = co_await m_cloudSave->save(choice, cells);
    if (!self)
        co_return;
    showNotice(this, outcome.saved ? Notice::info(outcome.message) : Notice::failure(outcome.message));
}

} // namespace hl

#include "moc_custom_script_edit_panel.cpp"
