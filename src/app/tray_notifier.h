#pragma once

#include "notify/desktop_notifier.h"

#include <memory>

class QSystemTrayIcon;

namespace hl {

// Toasts as tray balloons, for desktops without a notification service. A balloon cannot be taken
// back, so removing does nothing. The tray icon appears with the first toast.
class TrayNotifier : public DesktopNotifier
{
public:
    TrayNotifier();
    ~TrayNotifier() override;

protected:
    QCoro::Task<void> showToast(DesktopNotification notification) override;
    QCoro::Task<void> removeToast(QString tag, QString group) override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace hl
