#pragma once

#include "notify/desktop_notification.h"

#include <QCoroTask>
#include <QString>

namespace hl {

// Where toasts go: shows one, or takes back the one shown under a tag and group. Implementations
// give the platform's form; show() and remove() refuse a blank tag for all of them alike, since a
// toast without a tag could never be taken back.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier();

    // Throws AppException for a blank tag or when the toast cannot be shown.
    QCoro::Task<void> show(DesktopNotification notification);
    // Nothing happens when no toast with that tag is shown. Throws AppException for a blank tag.
    QCoro::Task<void> remove(QString tag, QString group);

protected:
    virtual QCoro::Task<void> showToast(DesktopNotification notification) = 0;
    virtual QCoro::Task<void> removeToast(QString tag, QString group) = 0;
};

} // namespace hl
