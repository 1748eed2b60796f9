#include "ui/page_script.h"

#include "base/error/app_exception.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWebEnginePage>

#include <coroutine>
#include <memory>

namespace hl {

namespace {

// Resumes once, later on the event loop: with the value, or without one when the page goes first.
struct ScriptRun
{
    QPointer<QWebEnginePage> page;
    QString script;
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
        page->runJavaScript(script, [settle](const QVariant &result) { settle(result, true); });
    }

    QVariant await_resume()
    {
        if (!answered)
            throw AppException(QStringLiteral("the page was closed before it answered"));
        return value;
    }
};

} // namespace

QCoro::Task<QVariant> runPageScript(QPointer<QWebEnginePage> page, QString script)
{
    // A named awaiter: g++ 12 mishandles a braced temporary inside co_await.
    ScriptRun run{page, script};
    co_return co_await run;
}

} // namespace hl
