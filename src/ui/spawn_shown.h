#pragma once

#include "base/log/console.h"

#include <QCoroTask>
#include <QString>

#include <utility>

class QWidget;

namespace hl {

// Runs `task` as hl::spawn does, for work a widget started: a failure also reaches the user, in the
// message bar of the widget's window, as `shownLead` followed by the error (as long as the widget is
// still there), besides the console line `failureLine` in `area`.
void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureLine,
           QString shownLead);

// The same in the caller's logging area, the console and the window saying it in their own words, e.g.
//     hl::spawn(this, addPost(), QStringLiteral("Error adding board: "),
//               QStringLiteral("글을 올리지 못했습니다: "));
static inline void spawn(QWidget *shownIn, QCoro::Task<void> task, QString failureLine, QString shownLead)
{
    spawn(logArea(), shownIn, std::move(task), std::move(failureLine), std::move(shownLead));
}

// The same where the console and the window say it alike, e.g.
//     hl::spawn(this, toggleLike(postId), QStringLiteral("좋아요를 반영하지 못했습니다: "));
static inline void spawn(QWidget *shownIn, QCoro::Task<void> task, QString failureText)
{
    QString shownLead = failureText;
    spawn(logArea(), shownIn, std::move(task), std::move(failureText), std::move(shownLead));
}

} // namespace hl
