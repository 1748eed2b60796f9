/*
 * Answers a toast or a removal without suspending, either storing the arguments in a public list
 * or throwing AppException while the matching flag is set.
 */
#include "support/shell/recording_desktop_notifier.h"

#include "base/error/app_exception.h"

namespace hl::test {

QCoro::Task<void> RecordingDesktopNotifier::showToast(DesktopNotification notification)
{
    // Checked before the append, so a failed toast leaves no entry in shown.
    if (failToShow)
        throw AppException(QStringLiteral("no desktop to show it on"));
    shown.append(std::move(notification));
    co_return;
}

QCoro::Task<void> RecordingDesktopNotifier::removeToast(QString tag, QString group)
{
    if (failToRemove)
        throw AppException(QStringLiteral("no desktop to take it back from"));
    removed.append({std::move(tag), std::move(group)});
    co_return;
}

} // namespace hl::test
