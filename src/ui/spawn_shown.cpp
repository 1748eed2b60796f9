#include "ui/spawn_shown.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QPointer>
#include <QWidget>

namespace hl {

namespace {

QCoro::Task<void> runShowingFailure(const QLoggingCategory &area, QPointer<QWidget> shownIn,
                                    QCoro::Task<void> task, QString failureLine, QString shownLead)
{
    try {
        co_await task;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printLine(area, failureLine + error);
        if (shownIn)
            showMessageBar(shownIn, shownLead + error, {.colour = theme::messageRed});
    }
}

} // namespace

void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureLine,
           QString shownLead)
{
    // Through hl::spawn, so the task counts among the running ones; it reports its own failure.
    hl::spawn(area,
              runShowingFailure(area, QPointer<QWidget>(shownIn), std::move(task), std::move(failureLine),
                                std::move(shownLead)),
              QString());
}

} // namespace hl
