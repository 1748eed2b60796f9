/*
 * Queues copies of key, input-method and click events until a note is fully loaded, then replays
 * them through the ordinary event path. The constructor filters the editor for typing and its
 * viewport for clicks. eventFilter() fills m_held, loadFinished or heldInputWanted empties it into
 * the editor, and the replacement by another note discards it.
 */
#include "ui/richtext/loading_input_hold.h"

#include "ui/richtext/rich_text_controller.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextEdit>

namespace hl::richtext {

namespace {

bool isTyping(const QEvent &event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease ||
           event.type() == QEvent::InputMethod;
}

bool isClick(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    // A move with a button down belongs to a drag; mere hovering passes.
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent &>(event).buttons() != Qt::NoButton;
    default:
        return false;
    }
}

} // namespace

LoadingInputHold::LoadingInputHold(QTextEdit &editor, RichTextController &controller)
    : QObject(&editor), m_editor(editor), m_controller(controller)
{
    editor.installEventFilter(this);
    editor.viewport()->installEventFilter(this);
    connect(&controller, &RichTextController::loadFinished, this, &LoadingInputHold::release);
    connect(&controller, &RichTextController::heldInputWanted, this, [this] {
        if (!isHolding())
            return;
        // Finishing the load releases what is held (loadFinished).
        if (m_controller.isLoading())
            m_controller.finishLoading();
        else
            release();
    });
    // Completing the load replaces the document too, before loadFinished, so the queue has to
    // survive that one.
    connect(&controller, &RichTextController::documentReplaced, this, [this] {
        if (!m_controller.isCompletingLoad())
            drop();
    });
}

LoadingInputHold::~LoadingInputHold() = default;

bool LoadingInputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (m_releasing)
        return false;
    // Typing still queues behind a non-empty m_held, which keeps the order; clicks never start a
    // queue.
    const bool hold = watched == &m_editor ? isTyping(*event) && (m_controller.isLoading() || isHolding())
                                           : watched == m_editor.viewport() && isClick(*event) && isHolding();
    if (!hold)
        return false;
    // The original event does not outlive its delivery, so a clone is kept.
    m_held.push_back(HeldEvent{watched, std::unique_ptr<QEvent>(event->clone())});
    event->accept();
    return true;
}

void LoadingInputHold::release()
{
    // Emptied first, so isHolding() is already false for whatever the replay triggers.
    std::vector<HeldEvent> held = std::exchange(m_held, {});
    m_releasing = true;
    for (HeldEvent &entry : held)
        QCoreApplication::sendEvent(entry.target, entry.event.get());
    m_releasing = false;
}

void LoadingInputHold::drop()
{
    m_held.clear();
}

} // namespace hl::richtext

#include "moc_loading_input_hold.cpp"
