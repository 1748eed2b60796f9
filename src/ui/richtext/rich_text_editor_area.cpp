/*
 * Puts the editor in a layout and floats a selection toolbar above it, deciding when and where the
 * toolbar shows. Controller changes go through a short timer, while a pointer release over a
 * selection shows the toolbar directly and then measures the selection. Both end in
 * setToolbarShown(), which places the toolbar from the stored m_toolbarPosition.
 */
#include "ui/richtext/rich_text_editor_area.h"

#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/richtext/selection_toolbar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace hl::richtext {

namespace {

constexpr int kSelectionDelayMs = 50;
constexpr int kLeftOffset = 480;
constexpr int kTopOffset = 200;
constexpr int kWidthAllowance = 720;
constexpr int kHeightAllowance = 200;

// The lower bound is applied last, so a negative limit still gives 0: a window 600 wide leaves a
// limit of 600 - 720 = -120.
int clampedTo(int value, int limit)
{
    return std::max(0, std::min(value, limit));
}

} // namespace

RichTextEditorArea::RichTextEditorArea(RichTextEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_toolbar(new SelectionToolbar(editor->controller(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    // The toolbar is a child outside the layout, so it can overlap the editor.
    m_toolbar->hide();
    m_selectionTimer.setSingleShot(true);
    m_selectionTimer.setInterval(kSelectionDelayMs);
    connect(&m_selectionTimer, &QTimer::timeout, this, [this] { setToolbarShown(m_pendingShown); });
    RichTextController *controller = editor->controller();
    connect(controller, &RichTextController::selectionChanged, this, &RichTextEditorArea::_onTextChanged);
    connect(controller, &RichTextController::changed, this, &RichTextEditorArea::_onTextChanged);
    connect(editor, &RichTextEditor::pointerReleased, this, &RichTextEditorArea::_handleMouseUp);
}

void RichTextEditorArea::_onTextChanged()
{
    const bool hasSelection = !m_editor->controller()->isCollapsed();
    if (hasSelection == m_showSelectionToolbar)
        return;
    m_pendingShown = hasSelection;
    m_selectionTimer.start();
}

void RichTextEditorArea::_handleMouseUp()
{
    if (m_editor->controller()->isCollapsed())
        return;
    // A pending timer could otherwise change the visibility again after this.
    m_selectionTimer.stop();
    setToolbarShown(true);
    // Measured once the selection's final layout is in place.
    QTimer::singleShot(0, this, [self = QPointer<RichTextEditorArea>(this)] {
        if (self)
            self->_calculateSelectedTextPosition();
    });
}

void RichTextEditorArea::_calculateSelectedTextPosition()
{
    if (!m_showSelectionToolbar)
        return;
    // Stored in window coordinates, so a later placement can reuse it without measuring again.
    m_toolbarPosition = window()->mapFromGlobal(m_editor->selectionStartPoint());
    placeToolbar();
}

void RichTextEditorArea::setToolbarShown(bool shown)
{
    m_showSelectionToolbar = shown;
    if (shown) {
        // Refreshed while still hidden, so it never appears with the previous selection's state.
        m_toolbar->refresh();
        placeToolbar();
        m_toolbar->show();
        m_toolbar->raise();
    } else {
        m_toolbar->hide();
    }
}

void RichTextEditorArea::placeToolbar()
{
    m_toolbar->adjustSize();
    const QSize window = this->window()->size();
    // In a window 1200 wide the x limit is 480: a selection starting at x 600 gives 120, one at
    // 1100 gives 620 and is held at 480.
    m_toolbar->move(clampedTo(m_toolbarPosition.x() - kLeftOffset, window.width() - kWidthAllowance),
                    clampedTo(m_toolbarPosition.y() - kTopOffset, window.height() - kHeightAllowance));
}

void RichTextEditorArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_showSelectionToolbar)
        placeToolbar();
}

} // namespace hl::richtext

#include "moc_rich_text_editor_area.cpp"
