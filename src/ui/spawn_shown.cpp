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
    const FailureCause cause = failureCause(failure);
    if (cause == FailureCause::Other)
        return shownText;
    // The words are what did not happen, then what the user can do ("…하지 못했습니다. 다시 …").
    // The cause goes between them; after a refusal, trying again changes nothing, so it ends there.
    const qsizetype end = shownText.indexOf(QLatin1String(". "));
    const QString whatFailed = end < 0 ? shownText : shownText.left(end + 1);
    const QString whatToDo = end < 0 ? QString() : shownText.mid(end + 2);
    QString text = whatFailed + u' ' + failureCauseText(cause);
    if (cause == FailureCause::Unreachable)
        text += u' ' + (whatToDo.isEmpty() ? QStringLiteral("연결을 확인하고 다시 시도해 주세요.") : whatToDo);
    return text;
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
