#pragma once

#include "base/log/console.h"

#include <QCoroTask>
#include <QString>

#include <utility>

class QWidget;

namespace hl {

// Runs `task` as hl::spawn does, for work a widget started: a failure also reaches the user, in the
// message bar of the widget's window, as `failureText` followed by the error (as long as the widget
// is still there), besides the console line in `area`.
void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureText);

// The same in the caller's logging area, e.g.
//     hl::spawn(this, toggleLike(postId), QStringLiteral("좋아요를 반영하지 못했습니다: "));
static inline void spawn(QWidget *shownIn, QCoro::Task<void> task, QString failureText)
{
    spawn(logArea(), shownIn, std::move(task), std::move(failureText));
}

} // namespace hl
