/*
 * Shows the relation graph of the signed-in user, with a filter panel that slides in over it. The
 * auth state decides whose relations are watched; each change of either leads to render, which
 * picks the spinner, error or graph page. Once relations are there, _buildGraphView combines them
 * with the stored items and the current filter and hands the result to the graph widget. New items
 * go through render as well, while a filter change or a finished tap only rebuilds the graph.
 */
#include "features/collab/views/graph_view_screen.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/collab/view_models/relation_graph_builder.h"
#include "features/collab/views/graph_filter_panel.h"
#include "features/collab/views/relation_graph_view.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/activity_spinner.h"
#include "ui/panel_icon.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

GraphViewScreen::GraphViewScreen(ProviderContainer &providers, QList<NoteModel> notes,
                                 QList<CanvasModel> canvases, QList<QJsonObject> pdfs, OnItemTap onItemTap,
                                 QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_notes(std::move(notes))
    , m_canvases(std::move(canvases))
    , m_pdfs(std::move(pdfs))
    , m_onItemTap(std::move(onItemTap))
    , m_states(new QStackedWidget(this))
    , m_spinner(new ActivitySpinner(m_states))
    , m_error(new QLabel(m_states))
    , m_body(new QWidget(m_states))
    , m_graph(new RelationGraphView(m_body))
    , m_panel(new GraphFilterPanel(m_body))
    , m_tune(new QToolButton(this))
{
    setObjectName(QStringLiteral("graphViewScreen"));
    setStyleSheet(theme::styleSheet(QStringLiteral("#graphViewScreen, #graphTitleBar { background: %1; }"),
                                    {theme::canvasDark}));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("graphTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 8, 8, 8);
    auto *title = new QLabel(QStringLiteral("Graph view"), titleBar);
    title->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 18px;"), {theme::textOnDark}));
    titleRow->addWidget(title, 1);
    m_tune->setAutoRaise(true);
    m_tune->setIconSize(QSize(22, 22));
    m_tune->setToolTip(QStringLiteral("Filters"));
    titleRow->addWidget(m_tune);
    column->addWidget(titleBar);
    column->addWidget(m_states, 1);

    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}));
    // The spinner sits in a page of its own so that it can be centred; the stack would stretch it
    // over the whole area.
    auto *spinnerPage = new QWidget(m_states);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // Must be added first: render selects the waiting page by index 0.
    m_states->addWidget(spinnerPage);
    m_states->addWidget(m_error);
    m_states->addWidget(m_body);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_graph);
    // The panel is left out of the layout because it floats over the graph. Its size and position
    // are therefore set by hand, and the event filter below reports when the body changes size.
    m_panel->hide();
    m_body->installEventFilter(this);

    m_slide.setTargetObject(m_panel);
    m_slide.setPropertyName("pos");
    m_slide.setDuration(slideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);

    connect(m_tune, &QToolButton::clicked, this, &GraphViewScreen::_toggleFilters);
    connect(m_panel, &GraphFilterPanel::closeRequested, this, &GraphViewScreen::_toggleFilters);
    // The filter is copied so that later rebuilds, after new items or a tap, still apply it.
    connect(m_panel, &GraphFilterPanel::filterChanged, this, [this](const GraphFilter &filter) {
        m_filter = filter;
        _buildGraphView();
    });
    connect(m_graph, &RelationGraphView::vertexTapped, this, &GraphViewScreen::tap);
    m_panel->setCounts(m_notes.size(), m_canvases.size(), m_pdfs.size());
    m_tune->setIcon(panelIcon(PanelIcon::Tune, theme::textOnDark));

    m_auth = m_providers.watch(authStateProvider, [this] { followSignedInUser(); });
    // Called directly so that the first page and the relations subscription do not wait for a
    // change of the auth state.
    followSignedInUser();
}

// Points the relations subscription at the current user, then renders. An auth state without a
// value and a signed-out user both come down to an empty id, for which nothing is watched and the
// spinner shows.
void GraphViewScreen::followSignedInUser()
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    const std::optional<backend::User> user = auth.valueOrNull().value_or(std::nullopt);
    const QString userId = user ? user->id() : QString();
    // Another report of the same user keeps the running subscription. The id is stored before
    // watching because render, which the callback runs, reads the relations by it.
    if (userId != m_userId || !m_relations.isActive()) {
        m_userId = userId;
        m_relations = userId.isEmpty()
                          ? Subscription()
                          : m_providers.watch(noteRelationsProvider(userId), [this] { render(); });
    }
    render();
}

void GraphViewScreen::setItems(QList<NoteModel> notes, QList<CanvasModel> canvases, QList<QJsonObject> pdfs)
{
    m_notes = std::move(notes);
    m_canvases = std::move(canvases);
    m_pdfs = std::move(pdfs);
    m_panel->setCounts(m_notes.size(), m_canvases.size(), m_pdfs.size());
    render();
}

// The label keeps its last message after the page changes, so the text counts only while the error
// page is the current one.
QString GraphViewScreen::errorText() const
{
    return m_states->currentWidget() == m_error ? m_error->text() : QString();
}

// Picks the page from the user id and the state of the relations. Errors are tested before values,
// so a state holding both would show the error.
void GraphViewScreen::render()
{
    if (m_userId.isEmpty()) {
        m_states->setCurrentIndex(0);
        return;
    }
    const AsyncValue<QList<NoteRelationModel>> relations = m_providers.read(noteRelationsProvider(m_userId));
    if (relations.hasError()) {
        m_error->setText(QStringLiteral("Error: ") + relations.errorText());
        m_states->setCurrentWidget(m_error);
        return;
    }
    if (!relations.hasValue()) {
        m_states->setCurrentIndex(0);
        return;
    }
    m_states->setCurrentWidget(m_body);
    _buildGraphView();
}

// Builds the graph afresh from the full lists each time, so items a filter hid come back when it
// is loosened.
void GraphViewScreen::_buildGraphView()
{
    const AsyncValue<QList<NoteRelationModel>> relations = m_providers.read(noteRelationsProvider(m_userId));
    // Checked here too, since this also runs outside render: a tap may finish when the relations
    // have no value.
    if (!relations.hasValue())
        return;
    const RelationGraphBuilder builder(m_notes, m_canvases, m_pdfs);
    m_graph->setGraph(builder.build(relations.value(), m_filter));
}

// Runs the caller's handler for a tapped vertex and rebuilds the graph when it completes. Without
// a handler a tap does nothing.
void GraphViewScreen::tap(QString id, QString kind)
{
    if (!m_onItemTap)
        return;
    // The lambda captures nothing on purpose: coroutine parameters are copied into its frame,
    // whereas captures would live in `run`, which is gone once this method returns. The handler is
    // passed by value for the same reason, as the screen may be destroyed during the wait.
    auto run = [](QPointer<GraphViewScreen> self, OnItemTap onItemTap, QString id,
                  QString kind) -> QCoro::Task<void> {
        co_await onItemTap(id, kind);
        // The screen may have been closed while the handler ran; the QPointer is null then.
        if (self)
            self->_buildGraphView();
    };
    spawn(this, run(QPointer<GraphViewScreen>(this), m_onItemTap, std::move(id), std::move(kind)),
          QStringLiteral("Error opening the tapped item: "),
          QStringLiteral("선택한 항목을 열지 못했습니다. 다시 시도해 주세요."));
}

// Serves both the title bar button and the panel's own close button, so the open flag and the icon
// colour cannot drift apart.
void GraphViewScreen::_toggleFilters()
{
    m_filtersOpen = !m_filtersOpen;
    m_tune->setIcon(panelIcon(PanelIcon::Tune, m_filtersOpen ? theme::accent : theme::textOnDark));
    // A slide still under way must end before the panel is hidden or new end points are set.
    m_slide.stop();
    if (m_filtersOpen) {
        m_panel->resize(GraphFilterPanel::panelWidth, m_body->height());
        // In a body 1000 wide the 300 wide panel slides from x = 1000, just outside the right
        // edge, to x = 700.
        m_slide.setStartValue(QPoint(m_body->width(), 0));
        m_slide.setEndValue(QPoint(m_body->width() - GraphFilterPanel::panelWidth, 0));
        // Moved to the starting point before it is shown, so that it does not flash up at its
        // previous place.
        m_panel->move(m_body->width(), 0);
        m_panel->show();
        m_panel->raise();
        m_slide.start();
    } else {
        // Closing takes the panel away at once.
        m_panel->hide();
    }
}

// Fits the panel to the body's height and, when open, keeps it at the right edge. During a slide
// the animation sets the position, so only the size is touched.
void GraphViewScreen::placePanel()
{
    m_panel->resize(GraphFilterPanel::panelWidth, m_body->height());
    if (m_filtersOpen && m_slide.state() != QAbstractAnimation::Running)
        m_panel->move(m_body->width() - GraphFilterPanel::panelWidth, 0);
}

// Watches the body rather than the screen, since the panel is placed in the body's coordinates.
// The event is passed on, so the body still handles its own resize.
bool GraphViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placePanel();
    return QWidget::eventFilter(watched, event);
}

} // namespace hl

#include "moc_graph_view_screen.cpp"
