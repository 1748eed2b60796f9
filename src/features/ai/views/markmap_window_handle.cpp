/*
 * Passes calls on to the mind-map window through a guarded pointer and relays the window's closed
 * signal as its own. Once the window is gone, setting the user agent, launching and closing do
 * nothing.
 */
#include "features/ai/views/markmap_window_handle.h"

#include "features/ai/views/markmap_window.h"
#include "ui/page_script.h"

#include <QWebEnginePage>

namespace hl {

MarkmapWindowHandle::MarkmapWindowHandle(MarkmapWindow *window) : WebViewWindow(window), m_window(window)
{
    connect(window, &MarkmapWindow::closed, this, &WebViewWindow::closed);
}

void MarkmapWindowHandle::setUserAgentApplicationName(const QString &name)
{
    if (m_window)
        m_window->setUserAgentApplicationName(name);
}

void MarkmapWindowHandle::launch(const QUrl &url)
{
    if (m_window)
        m_window->launch(url);
}

QCoro::Task<QVariant> MarkmapWindowHandle::evaluateJavaScript(QString expression)
{
    // Without a window the null page is still handed to runPageScript, which then determines the
    // result.
    const QPointer<QWebEnginePage> page = m_window ? m_window->page() : nullptr;
    co_return co_await runPageScript(page, std::move(expression));
}

void MarkmapWindowHandle::close()
{
    if (m_window)
        m_window->close();
}

} // namespace hl

#include "moc_markmap_window_handle.cpp"
