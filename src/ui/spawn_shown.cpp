#include "ui/spawn_shown.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/error/failure_cause.h"
#include "ui/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace hl {

const QString genericFailureText = QStringLiteral("작업을 완료하지 못했습니다. 잠시 후 다시 시도해 주세요.");

QString failureShownText(const QString &shownText, const std::exception_ptr &failure)
{
    const QString cause = failureCauseText(failureCause(failure));
    return cause.isEmpty() ? shownText : shownText + u' ' + cause;
}

namespace {

QCoro::Task<void> runShowingFailure(const QLoggingCategory &area, QPointer<QWidget> shownIn,
                                    QCoro::Task<void> task, QString failureLine, QString shownText)
{
    try {
        co_await task;
    } catch (const NoticedFailure &noticed) {
        // The task's own words; bars shown meanwhile do not count as telling the user.
        if (noticed.cause())
            printWarning(area, failureLine + errorText(noticed.cause()));
        if (shownIn && !noticed.shown())
            showNotice(shownIn, noticed.notice());
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(area, failureLine + errorText(failure));
        if (shownIn)
            showNotice(shownIn, Notice::failure(failureShownText(shownText, failure)));
    }
}

} // namespace

void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureLine,
           QString shownText)
{
    // Through hl::spawn, so the task counts among the running ones; it reports its own failure.
    hl::spawn(area,
              runShowingFailure(area, QPointer<QWidget>(shownIn), std::move(task), std::move(failureLine),
                                std::move(shownText)),
              QString());
}

} // namespace hl
