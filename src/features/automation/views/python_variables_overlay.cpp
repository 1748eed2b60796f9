/*
 * Shows the session's variables in a box that folds and fits its height to its rows. The overlay
 * owns a PythonVariablesState and attaches it to the controller; the state's changed signal runs
 * showState, which hides the box or refills the model and then sets the spinner, the fold button
 * and the list's height. The fold button calls only the state, and the widgets are brought in line
 * in showState. On destruction the state is taken off the controller.
 */
#include "features/automation/views/python_variables_overlay.h"

#include "base/log/console.h"
#include "features/automation/view_models/python_variables_controller.h"
#include "features/automation/view_models/python_variables_state.h"
#include "features/automation/views/python_variables_delegate.h"
#include "features/automation/views/python_variables_model.h"
#include "ui/activity_spinner.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int listMargin = 8;

} // namespace

// The controller is kept by reference and used again in the destructor, so it must outlive the
// overlay. The spinner, the button and the list start without a parent and get one when the
// layouts are put in place.
PythonVariablesOverlay::PythonVariablesOverlay(PythonVariablesController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_state(new PythonVariablesState(controller.session(), this))
    , m_model(new PythonVariablesModel(this))
    , m_spinner(new ActivitySpinner)
    , m_fold(new QToolButton)
    , m_list(new QListView)
{
    setObjectName(QStringLiteral("pythonVariablesOverlay"));
    setMaximumSize(maxWidth, maxHeight);
    setFixedWidth(maxWidth);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("variablesHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *icon = new QLabel(QStringLiteral("</>"));
    icon->setObjectName(QStringLiteral("variablesIcon"));
    auto *title = new QLabel(QStringLiteral("Python Variables"));
    title->setObjectName(QStringLiteral("variablesTitle"));
    m_spinner->setObjectName(QStringLiteral("variablesSpinner"));
    m_spinner->setColour(theme::accent);
    m_spinner->setFixedSize(2 * ActivitySpinner::radius, 2 * ActivitySpinner::radius);
    m_fold->setObjectName(QStringLiteral("foldVariables"));
    m_fold->setAutoRaise(true);
    connect(m_fold, &QToolButton::clicked, m_state, &PythonVariablesState::toggleExpanded);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 4, 4, 4);
    row->addWidget(icon);
    row->addWidget(title, 1);
    row->addWidget(m_spinner);
    row->addWidget(m_fold);

    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is made its parent.
    m_list->setItemDelegate(new PythonVariablesDelegate(m_list));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // The overlay's width is fixed; so is the list's, and with it the height of every entry.
    m_list->setFixedWidth(maxWidth - 2 - 2 * listMargin);

    setStyleSheet(theme::styleSheet(
        QStringLiteral("#variablesHeader { background: %1; border-top-left-radius: 8px;"
                       " border-top-right-radius: 8px; }"
                       "#variablesIcon { color: %2; font-weight: bold; }"
                       "#variablesTitle { color: %3; font-weight: bold; font-size: 12px; }"
                       "#foldVariables { color: %3; border: none; }"
                       "QListView { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 20px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"),
        {theme::variablesHeader, theme::accent, theme::textOnDark, theme::variablesBorder}));

    auto *layout = new QVBoxLayout(this);
    // Leaves one pixel on each side for the border that paintEvent draws. The list's fixed width
    // allows for these two pixels and for the list margins: 300 - 2 - 16 = 282.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(header);
    auto *listBox = new QVBoxLayout;
    listBox->setContentsMargins(listMargin, 4, listMargin, listMargin);
    listBox->addWidget(m_list);
    layout->addLayout(listBox);

    // Connected before attaching, so that a change signalled during attach is not missed. The
    // direct call to showState afterwards gives the overlay its first look even when nothing was
    // signalled.
    connect(m_state, &PythonVariablesState::changed, this, &PythonVariablesOverlay::showState);
    controller.attach(m_state);
    showState();
}

PythonVariablesOverlay::~PythonVariablesOverlay()
{
    // Another state may have been attached since, and that one must stay. m_state can still be
    // compared here, because child objects are deleted only later, in the base class destructor.
    if (m_controller.attachedState() == m_state)
        m_controller.detach();
}

// Brings all widgets in line with the state. It can be called at any time and as often as needed,
// because it sets everything from the state and keeps nothing from the call before.
void PythonVariablesOverlay::showState()
{
    const bool active = m_state->isSessionActive();
    const qsizetype count = m_state->variables().size();
    if (!m_state->isShown()) {
        printLine(QStringLiteral("Python variables overlay hidden: session active: %1, variables: %2")
                      .arg(active ? QStringLiteral("true") : QStringLiteral("false"))
                      .arg(count));
        // The rows are dropped as well, so that the hidden list does not hold on to old values.
        m_model->setRows({});
        hide();
        return;
    }
    m_model->setRows(m_state->variables());
    // A new value may wrap into more or fewer lines than the old one, so the rows are laid out
    // again with their current heights.
    m_list->doItemsLayout();
    m_spinner->setVisible(m_state->isLoading());
    const bool expanded = m_state->isExpanded();
    m_fold->setText(expanded ? QStringLiteral("▴") : QStringLiteral("▾"));
    m_fold->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    m_list->setVisible(expanded);
    if (expanded) {
        // The list is as tall as its rows until it reaches maxListHeight, and scrolls from there
        // on. Three rows of 50 pixels give 150; ten would need 500 and get 320.
        int height = 0;
        for (int row = 0; row < m_model->rowCount(); ++row)
            height += m_list->sizeHintForRow(row);
        m_list->setFixedHeight(std::min(height + 2 * m_list->frameWidth(), maxListHeight));
    }
    show();
    // Comes last, because the size depends on whether the list is visible and on the height just
    // given to it. Without it the box would keep its expanded size after folding.
    adjustSize();
}

void PythonVariablesOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Moved in by half the pen's width, so that the whole border falls inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, theme::variablesOverlay);
    painter.setPen(QPen(theme::variablesBorder, 1));
    painter.drawPath(shape);
}

} // namespace hl

#include "moc_python_variables_overlay.cpp"
