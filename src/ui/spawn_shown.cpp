#include "ui/spawn_shown.h"

#include "base/error/error_text.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QPointer>
#include <QWidget>

namespace hl {

namespace {

QCoro::Task<void> runShowingFailure(const QLoggingCategory &area, QPointer<QWidget> shownIn,
                                    QCoro::Task<void> task, QString failureText)
{
    try {
        co_await task;
    } catch (...) {
        const QString line = failureText + errorText(std::current_exception());
        printLine(area, line);
        if (shownIn)
            showMessageBar(shownIn, line, {.colour = theme::messageRed});
    }
}

} // namespace

void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureText)
{
    runShowingFailure(area, QPointer<QWidget>(shownIn), std::move(task), std::move(failureText));
}

} // namespace hl
