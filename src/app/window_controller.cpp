/*
 * Holds one top-level window with an empty layout, so it can be placed and shown before its
 * content exists.
 */
#include "app/window_controller.h"

#include <QVBoxLayout>

namespace hl {

WindowController::WindowController(qint64 windowId)
    : m_windowId(windowId), m_window(std::make_unique<QWidget>())
{
    m_window->setObjectName(QStringLiteral("secondaryWindow"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

WindowController::~WindowController() = default;

void WindowController::setFrame(const QRect &frame)
{
    m_window->setGeometry(frame);
}

void WindowController::show()
{
    m_window->show();
}

void WindowController::setContent(QWidget *content)
{
    // Adding to the layout reparents the content to the window. A second call would stack another
    // widget below the first, not replace it.
    m_window->layout()->addWidget(content);
}

} // namespace hl
