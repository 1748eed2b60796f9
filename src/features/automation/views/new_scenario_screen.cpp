/*
 * Lays out the scenario page and turns its clicks into view-model calls, dialogs and sliding
 * panels. The canvas, the editor panel, its drag strip and the script browser share one body
 * widget that has no layout, so layoutBody() places them by hand; a resize, a drag, an opened or
 * closed panel and the browser's slide lead back to it. Dialogs are awaited in coroutines, and
 * those that use the page afterwards first check a QPointer to it. The app bar is recomputed as a
 * whole by showAppBarState() from the actions, the results flag and the view model.
 */
#include "features/automation/views/new_scenario_screen.h"

#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/python_path_dialog.h"
#include "features/automation/views/scenario_page_tools.h"
#include "features/automation/views/script_node_menu.h"
#include "features/automation/views/script_preview_dialog.h"
#include "features/automation/views/script_tree_view.h"
#include "features/automation/views/server_script_browser_panel.h"
#include "ui/await_dialog.h"
#include "ui/dialog_barrier.h"
#include "ui/message_bar.h"
#include "ui/popup_placement.h"
#include "ui/remove_later.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace hl {

namespace {

constexpr int minPanelWidth = 900;
constexpr int dragHandleWidth = 4;
constexpr int browserSlideFrom = -350;

// The strip between the canvas and the editor panel; dragging it resizes the panel.
class PanelDragHandle : public QWidget
{
public:
    PanelDragHandle(std::function<void(int)> onDrag, QWidget *parent)
        : QWidget(parent), m_onDrag(std::move(onDrag))
    {
        setObjectName(QStringLiteral("panelDragHandle"));
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: %1; border-left: 1px solid %2; border-right: 1px solid %2;")
                          .arg(theme::darkSurface.name(), theme::darkSurfaceHover.name()));
        auto *grip = new QWidget(this);
        grip->setFixedSize(2, 30);
        grip->setAttribute(Qt::WA_StyledBackground);
        grip->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::grey.name()));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 0, 1, 0);
        layout->addWidget(grip, 0, Qt::AlignCenter);
    }

protected:
    // Global positions, because each step of the drag moves this strip: a position relative to it
    // would shift along with it.
    void mousePressEvent(QMouseEvent *event) override { m_last = event->globalPosition().x(); }
    // Mouse tracking is off by default, so moves arrive only while a button is held, after a press
    // has set m_last.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const qreal x = event->globalPosition().x();
        // Passes the step since the previous event, not the distance since the press, because the
        // receiver adds each step to a width it has already changed. Moving from 1000 to 990
        // passes -10.
        m_onDrag(int(x - m_last));
        m_last = x;
    }

private:
    std::function<void(int)> m_onDrag;
    qreal m_last = 0;
};

} // namespace

// Members are initialised in declaration order, so the view model and the body exist by the time
// the tree view is given both.
NewScenarioScreen::NewScenarioScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_viewModel(std::make_unique<NewScenarioViewModel>(providers))
    , m_body(new QWidget(this))
    , m_treeView(new ScriptTreeView(*m_viewModel, m_body))
    , m_clickAway(new QWidget(m_body))
    , m_browserSlide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("NewScenarioScreen"));
    m_dragHandle = new PanelDragHandle(
        [this](int dx) {
            // m_panelWidth is not reset when a panel closes, so the next one opens at the width
            // last dragged to.
            m_panelWidth = resizedPanelWidth(m_panelWidth, dx, width());
            layoutBody();
        },
        m_body);
    m_dragHandle->hide();
    m_clickAway->setObjectName(QStringLiteral("browserClickAway"));
    m_clickAway->hide();
    // Both are plain widgets without handlers of their own; eventFilter() picks up the release on
    // one and the resize of the other.
    m_clickAway->installEventFilter(this);
    m_body->installEventFilter(this);

    m_browserSlide->setDuration(300);
    m_browserSlide->setEasingCurve(QEasingCurve::InOutCubic);
    // Both ends are qreal because QVariantAnimation interpolates only between values of the same
    // type. Closing plays the same range backwards.
    m_browserSlide->setStartValue(qreal(browserSlideFrom));
    m_browserSlide->setEndValue(qreal(0));
    connect(m_browserSlide, &QVariantAnimation::valueChanged, this, [this] { layoutBody(); });
    connect(m_browserSlide, &QVariantAnimation::finished, this, [this] {
        // Slid back out: the panel goes.
        if (m_browserSlide->direction() == QAbstractAnimation::Backward && m_browser) {
            removeLater(m_browser);
            // The click-away layer stays up until the slide out has ended, so clicks do not reach
            // the canvas while the browser is still moving.
            m_clickAway->hide();
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Has to come before setActions() and before a signal can reach showAppBarState(): the button
    // pointers are not set until buildAppBar() has run.
    layout->addWidget(buildAppBar());
    layout->addWidget(m_body, 1);

    NewScenarioViewModel *viewModel = m_viewModel.get();
    connect(viewModel, &NewScenarioViewModel::connectionModeChanged, this,
            &NewScenarioScreen::showAppBarState);
    connect(viewModel, &NewScenarioViewModel::templateStateChanged, this,
            &NewScenarioScreen::showAppBarState);
    connect(viewModel, &NewScenarioViewModel::messageRequested, this, &NewScenarioScreen::showMessage);
    connect(m_treeView, &ScriptTreeView::nodeOptionsRequested, this,
            [this](const std::shared_ptr<ScriptNode> &node) {
                spawn(this, _showAddOptions(node), QStringLiteral("Error showing node options: "),
                      QStringLiteral("노드를 추가하지 못했습니다. 다시 시도해 주세요."));
            });
    connect(m_treeView, &ScriptTreeView::removeNodeRequested, viewModel, &NewScenarioViewModel::removeNode);
    m_tools = std::make_unique<ScenarioPageTools>(providers, *viewModel, this, m_body);
    connect(m_tools.get(), &ScenarioPageTools::resultsAvailableChanged, this,
            &NewScenarioScreen::setResultsAvailable);
    // Also gives the app bar its first state, since setActions() ends in showAppBarState().
    setActions(m_tools->actions());

    // Comes last because a QCoro task runs at once up to its first suspension: the Python lookup,
    // and possibly its dialog, start inside this constructor and need a finished page.
    spawn(this, _initializePythonAndEnv(), QStringLiteral("Error preparing Python: "),
          QStringLiteral("Python 환경을 준비하지 못했습니다. 잠시 후 다시 시도해 주세요."));
}

NewScenarioScreen::~NewScenarioScreen()
{
    // The canvas, the editor and the browser go before the scenario they show; the view model then
    // ends the global session and removes the environment.
    m_browserSlide->disconnect(this);
    m_body->removeEventFilter(this);
    // The tools were given both the view model and the body, so they go while both still exist.
    m_tools.reset();
    // Takes the canvas, the strip, the click-away layer and open panels along as children. Left to
    // the QWidget destructor, the body would go only after m_viewModel, on which the tree view was
    // built.
    delete m_body;
}

// The text doubles as the object name. The colour is written into the sheet by its name, which
// lets showAppBarState() recolour a button by replacing that name.
QPushButton *NewScenarioScreen::appBarButton(const QString &text, const QColor &colour)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                       " border-radius: 6px; padding: 6px 12px; }"
                       " QPushButton:disabled { background: %3; color: %4; }")
            .arg(theme::textOnDark.name(), colour.name(), theme::grey.name(), theme::lightGrey.name()));
    return button;
}

QWidget *NewScenarioScreen::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("scenarioAppBar"));
    auto *title = new QLabel(QStringLiteral("Build New Scenario"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    m_results = appBarButton(QStringLiteral("Results"), theme::darkSurface);
    m_loadTemplate = appBarButton(QStringLiteral("Load Template"), theme::darkSurface);
    m_saveTemplate = appBarButton(QStringLiteral("Save Template"), theme::darkSurface);
    m_clearScenario = appBarButton(QStringLiteral("Clear Scenario"), theme::accent);
    m_connect = appBarButton(QStringLiteral("Connect Nodes"), theme::darkSurface);
    m_restart = appBarButton(QStringLiteral("Restart Session"), theme::darkSurface);
    m_run = appBarButton(QStringLiteral("Run"), theme::accent);
    // Overrides the name taken from the text, because this button's text switches between two
    // labels.
    m_connect->setObjectName(QStringLiteral("connectNodes"));

    connect(m_results, &QPushButton::clicked, this, [this] {
        // showAppBarState() hides a button whose action is unset; the test covers a click that is
        // triggered all the same.
        if (m_actions.showResults)
            m_actions.showResults();
    });
    connect(m_loadTemplate, &QPushButton::clicked, this, [this] {
        if (m_actions.loadTemplate)
            m_actions.loadTemplate();
    });
    connect(m_saveTemplate, &QPushButton::clicked, this, [this] {
        // Looks at the nodes at the moment of the click. With none the user gets the warning
        // below; with nodes but no action set, nothing happens.
        if (!m_viewModel->nodesForTemplate().isEmpty()) {
            if (m_actions.saveTemplate)
                m_actions.saveTemplate();
            return;
        }
        showMessage(Notice::warning(QStringLiteral("저장할 노드가 없습니다. 먼저 스크립트를 추가해주세요.")));
    });
    connect(m_clearScenario, &QPushButton::clicked, this, [this] {
        spawn(this, _clearScenario(), QStringLiteral("Error clearing the scenario: "),
              QStringLiteral("시나리오를 초기화하지 못했습니다. 다시 시도해 주세요."));
    });
    connect(m_connect, &QPushButton::clicked, m_viewModel.get(), &NewScenarioViewModel::toggleConnectionMode);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        spawn(this, m_viewModel->restartGlobalPythonSession(),
              QStringLiteral("Error restarting global Python session: "),
              QStringLiteral("Python 세션을 다시 시작하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (m_actions.run)
            m_actions.run();
    });

    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(title);
    layout->addStretch(1);
    for (QPushButton *button :
         {m_results, m_loadTemplate, m_saveTemplate, m_clearScenario, m_connect, m_restart, m_run}) {
        button->setParent(bar);
        layout->addWidget(button);
    }
    return bar;
}

// Replaces the whole set: an action left empty here hides its button even if the earlier set had
// one.
void NewScenarioScreen::setActions(ScenarioPageActions actions)
{
    m_actions = std::move(actions);
    showAppBarState();
}

void NewScenarioScreen::setResultsAvailable(bool available)
{
    m_resultsAvailable = available;
    showAppBarState();
}

void NewScenarioScreen::showAppBarState()
{
    m_results->setVisible(m_resultsAvailable && bool(m_actions.showResults));
    m_loadTemplate->setVisible(bool(m_actions.loadTemplate));
    m_saveTemplate->setVisible(bool(m_actions.saveTemplate));
    // One flag steers two buttons: when a template can be saved, Save Template is enabled and
    // Clear Scenario hidden; otherwise Save Template is greyed out and Clear Scenario appears.
    m_saveTemplate->setEnabled(m_viewModel->canSaveTemplate());
    m_clearScenario->setVisible(!m_viewModel->canSaveTemplate());
    m_run->setVisible(bool(m_actions.run));
    const bool connecting = m_viewModel->isConnectionMode();
    m_connect->setText(connecting ? QStringLiteral("Exit Connect") : QStringLiteral("Connect Nodes"));
    // Starts from the sheet of Restart Session, which keeps the dark colour. This button's own
    // sheet holds the orange name while connecting, so a search for the dark one would not find
    // the background to change back. styleSheet() returns a copy, so Restart Session itself is
    // untouched.
    m_connect->setStyleSheet(m_restart->styleSheet().replace(
        theme::darkSurface.name(), (connecting ? theme::messageOrange : theme::darkSurface).name()));
}

void NewScenarioScreen::showMessage(const Notice &notice)
{
    MessageBarOptions options;
    // A plain remark (a script added) goes by sooner.
    if (notice.severity == Severity::Info)
        options.duration = std::chrono::seconds(2);
    showNotice(this, notice, options);
}

// A page 1600 wide caps the panel at min(1280, 1500) = 1280. From 900, a dx of -200 gives 1100,
// -500 gives 1280 instead of 1400, and +50 stays at 900. A page 1000 wide has a cap of 800, below
// the minimum, and gives 900; std::clamp would not do here, as it requires its lower bound not to
// exceed the upper.
int NewScenarioScreen::resizedPanelWidth(int width, int dx, int pageWidth)
{
    const int maxWidth = std::min(int(pageWidth * 0.8), 1500);
    // On a page too narrow for both bounds the smallest width wins; the layout keeps it on the page.
    return std::max(minPanelWidth, std::min(width - dx, maxWidth));
}

void NewScenarioScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres on the first show only, when the body has been given its size; later shows leave the
    // canvas where the user moved it.
    if (!m_centred) {
        m_centred = true;
        // Before centring, so that the tree view already has its area and its geometry.
        layoutBody();
        m_treeView->centerContent(m_body->size());
    }
}

bool NewScenarioScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutBody();
    // The layer lies above the canvas and the editor panel but below the browser, so a release on
    // it means a click outside the browser. The event is still passed on afterwards.
    if (watched == m_clickAway && event->type() == QEvent::MouseButtonRelease)
        closeServerScriptBrowser();
    return QWidget::eventFilter(watched, event);
}

// Works from the current sizes and pointers alone, so it can be called at any time and as often as
// needed.
void NewScenarioScreen::layoutBody()
{
    const QSize page = m_body->size();
    m_treeView->setAreaSize(QSizeF(page.width() * 3, page.height() * 3));
    if (m_panel) {
        // Limits only the shown width and leaves m_panelWidth alone. With 1200 stored and a page
        // 1000 wide, the panel gets 996, the strip the remaining 4 and the canvas 0; once the page
        // grows, the 1200 come back.
        const int panelWidth = std::min(m_panelWidth, std::max(0, page.width() - dragHandleWidth));
        const int panelLeft = page.width() - panelWidth;
        m_panel->setGeometry(panelLeft, 0, panelWidth, page.height());
        m_dragHandle->setGeometry(panelLeft - dragHandleWidth, 0, dragHandleWidth, page.height());
        m_treeView->setGeometry(0, 0, std::max(0, panelLeft - dragHandleWidth), page.height());
    } else {
        m_treeView->setGeometry(0, 0, page.width(), page.height());
    }
    if (m_browser) {
        m_clickAway->setGeometry(0, 0, page.width(), page.height());
        // A body of 1200 by 800 gives a browser of 540 by 640.
        const int browserWidth = std::clamp(int(page.width() * 0.45), 400, 800);
        const int browserHeight = std::clamp(int(page.height() * 0.8), 500, 1000);
        // The offset runs from -350 to 0, so the left edge travels from -330 to its resting place
        // at 20.
        const int left = 20 + int(m_browserSlide->currentValue().toReal());
        m_browser->setGeometry(left, 20, browserWidth, browserHeight);
    }
}

QCoro::Task<void> NewScenarioScreen::_initializePythonAndEnv()
{
    // Destroying the page does not cancel a waiting coroutine, so `this` may dangle after the
    // dialog; the QPointer tells.
    const QPointer<NewScenarioScreen> self(this);
    if (!m_viewModel->autoDetectPythonPath())
        co_await _showPythonPathSettingDialog();
    // Runs after a cancelled path dialog too, not only when a path was found or set.
    if (self)
        co_await m_viewModel->prepareEnvironment();
}

QCoro::Task<void> NewScenarioScreen::_showPythonPathSettingDialog()
{
    const QPointer<NewScenarioScreen> self(this);
    auto *dialog = new PythonPathDialog(QString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    if (!self || result != QDialog::Accepted)
        co_return;
    m_viewModel->setPythonPath(dialog->path());
}

// Takes the node by value: the copy in the coroutine's frame keeps it alive while the menu is
// open, whatever happens to the signal's argument.
QCoro::Task<void> NewScenarioScreen::_showAddOptions(std::shared_ptr<ScriptNode> node)
{
    const QPointer<NewScenarioScreen> self(this);
    auto *menu = new ScriptNodeMenu(*node, m_viewModel->signedInUserId(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // By the node the user clicked, not in the middle of the window.
    placeBeside(menu, m_treeView, m_treeView->shownRectOf(*node).toAlignedRect());
    const int choice = co_await awaitDialog(menu);
    if (!self)
        co_return;
    switch (choice) {
    case ScriptNodeMenu::MakeCustomScript:
        _openCustomScriptPanel(nullptr);
        break;
    case ScriptNodeMenu::AddSavedScript:
        // The browser's callback hands over only the picked script, so the node clicked here has
        // to be recorded before the browser opens.
        m_viewModel->setSelectedNode(node);
        _toggleServerScriptBrowser();
        break;
    case ScriptNodeMenu::ViewCode:
        co_await _showCustomScriptCodePreview(node);
        break;
    case ScriptNodeMenu::EditScript:
        _openCustomScriptPanel(node);
        break;
    default:
        break;
    }
}

QCoro::Task<void> NewScenarioScreen::_showCustomScriptCodePreview(std::shared_ptr<ScriptNode> node)
{
    QPointer<UnifiedScriptPreviewDialog> dialog;
    const QPointer<NewScenarioScreen> self(this);
    // The callback needs the dialog this very call is creating, so it captures the variable by
    // reference and reads it on the click. The variable lives in the coroutine's frame, which
    // lasts until awaitDialog() is done.
    dialog = UnifiedScriptPreviewDialog::fromScriptNode(
        m_providers, m_viewModel->signedInUserId(),
        [this, self, node, &dialog] {
            if (dialog)
                dialog->close();
            if (self)
                _openCustomScriptPanel(node);
        },
        *node, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showOverWindow(dialog, this);
    co_await awaitDialog(dialog);
}

// A null node means a new script: `edited` then stays empty. A panel that is already open is
// closed and replaced.
void NewScenarioScreen::_openCustomScriptPanel(std::shared_ptr<ScriptNode> editingNode)
{
    if (m_panel)
        _closeCustomScriptPanel();
    // Must follow the close above, which resets m_editingNode.
    m_editingNode = std::move(editingNode);
    std::optional<EditedScript> edited;
    if (m_editingNode)
        edited = EditedScript{
            .name = m_editingNode->name,
            .cellCodes = m_editingNode->customScriptCells,
            .originalScriptId = m_editingNode->originalScriptId,
            .ownerId = m_editingNode->userId,
            .sharing = {.isPublic = m_editingNode->isPublic, .shareLevel = m_editingNode->shareLevel}};
    m_panel = new CustomScriptEditPanel(m_providers, edited, m_body);
    connect(m_panel, &CustomScriptEditPanel::saveRequested, this,
            [this](const QString &name, const QStringList &cellCodes) {
                // Passes null for a new script and the node for an edited one. Saving comes before
                // the close, which drops the node.
                m_viewModel->saveCustomScript(m_editingNode, name, cellCodes);
                _closeCustomScriptPanel();
            });
    connect(m_panel, &CustomScriptEditPanel::closeRequested, this,
            &NewScenarioScreen::_closeCustomScriptPanel);
    m_dragHandle->show();
    m_dragHandle->raise();
    m_panel->show();
    m_panel->raise();
    // Raising the editor put it above an open browser, so the click-away layer and then the
    // browser are lifted over it again, in that order.
    if (m_browser) {
        m_clickAway->raise();
        m_browser->raise();
    }
    layoutBody();
}

void NewScenarioScreen::_closeCustomScriptPanel()
{
    // Closed from the panel's own buttons: it goes once their click is over.
    removeLater(m_panel);
    // Cleared by hand because removeLater() leaves the panel alive for now; layoutBody() below
    // must already find none and give the canvas the full width.
    m_panel = nullptr;
    m_editingNode.reset();
    m_dragHandle->hide();
    layoutBody();
}

void NewScenarioScreen::_toggleServerScriptBrowser()
{
    // The direction stays Forward after the slide in has ended, so this covers a browser that is
    // open or opening. One that is sliding out falls through, is kept, and turns back.
    if (m_browser && m_browserSlide->direction() == QAbstractAnimation::Forward) {
        closeServerScriptBrowser();
        return;
    }
    if (!m_browser) {
        m_browser = new ServerScriptBrowserPanel(
            m_providers,
            [self = QPointer<NewScenarioScreen>(this)](std::shared_ptr<ScriptNode> node) {
                if (!self)
                    return;
                self->m_viewModel->addServerScript(node);
                self->closeServerScriptBrowser();
            },
            m_body);
    }
    m_clickAway->show();
    m_clickAway->raise();
    m_browser->show();
    m_browser->raise();
    m_browserSlide->setDirection(QAbstractAnimation::Forward);
    m_browserSlide->start();
    layoutBody();
}

void NewScenarioScreen::closeServerScriptBrowser()
{
    if (!m_browser)
        return;
    // During a running slide start() does nothing and the new direction takes the browser back
    // from where it is; after a finished one it plays from the end. A second click outside while
    // it slides out therefore changes nothing.
    m_browserSlide->setDirection(QAbstractAnimation::Backward);
    m_browserSlide->start();
}

QCoro::Task<void> NewScenarioScreen::_clearScenario()
{
    const QPointer<NewScenarioScreen> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("clearScenarioDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Clear Scenario"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("현재 Scenario를 초기화하시겠습니까?"), dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const int result = co_await awaitDialog(dialog);
    // Cancel and Escape both reject the dialog and leave the scenario as it is.
    if (self && result == QDialog::Accepted)
        m_viewModel->performClearScenario();
}

} // namespace hl

#include "moc_new_scenario_screen.cpp"
