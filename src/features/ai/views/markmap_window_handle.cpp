#include "features/ai/views/markmap_window_handle.h"

#include "base/error/app_exception.h"
#include "features/ai/views/markmap_window.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWebEnginePage>

#include <coroutine>
#include <memory>

namespace hl {

namespace {

// Awaits one script run in a page. Resumes once, later on the event loop: with the value, or without
// one when the page goes away first (its callback may then never come).
struct JavaScriptRun
{
    QPointer<QWebEnginePage> page;
    QString expression;
    QVariant value;
    bool answered = false;

    bool await_ready() const { return page.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto settled = std::make_shared<bool>(false);
        const auto settle = [this, waiter, settled](const QVariant &result, bool ok) {
            if (*settled)
                return;
            *settled = true;
            value = result;
            answered = ok;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(page, &QObject::destroyed, QCoreApplication::instance(),
                         [settle] { settle(QVariant(), false); });
        page->runJavaScript(expression, [settle](const QVariant &result) { settle(result, true); });
    }

    QVariant await_resume()
    {
        if (!answered)
            throw AppException(QStringLiteral("The page was closed before it answered."));
        return value;
    }
};

} // namespace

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
    // A named awaiter: g++ 12 mishandles a braced temporary inside co_await.
    JavaScriptRun run{m_window ? m_window->page() : nullptr, expression};
    co_return co_await run;
}

void MarkmapWindowHandle::close()
{
    if (m_window)
        m_window->close();
}

} // namespace hl
