#include "ui/spawn_shown.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "ui/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace hl {

const QString genericFailureText = QStringLiteral("작업을 완료하지 못했습니다. 잠시 후 다시 시도해 주세요.");

namespace {

QCoro::Task<void> runShowingFailure(const QLoggingCategory &area, QPointer<QWidget> shownIn,
                                    QCoro::Task<void> task, QString failureLine, QString shownText)
{
    const int barsBefore = messageBarsShown(shownIn);
    try {
        co_await task;
    } catch (...) {
        printWarning(area, failureLine + errorText(std::current_exception()));
        // A task that told the user in its own words keeps them on screen.
        if (shownIn && messageBarsShown(shownIn) == barsBefore)
            showNotice(shownIn, Notice::failure(shownText));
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
