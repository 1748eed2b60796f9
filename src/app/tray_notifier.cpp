/*
 * Shows notifications as balloons of one tray icon, which is created on first use and then kept
 * for later toasts.
 */
#include "app/tray_notifier.h"

#include "base/error/app_exception.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace hl {

TrayNotifier::TrayNotifier() = default;

TrayNotifier::~TrayNotifier() = default;

QCoro::Task<void> TrayNotifier::showToast(DesktopNotification notification)
{
    // Checked on each toast, before an icon is made; the exception reaches whoever awaits the
    // task.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw AppException(QStringLiteral("Neither a notification service nor a system tray is available."));
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/icons/hearthloom.svg")));
        m_icon->show();
    }
    m_icon->showMessage(notification.title, notification.body);
    co_return;
}

QCoro::Task<void> TrayNotifier::removeToast(QString, QString)
{
    // Completes at once, so awaiting a removal succeeds.
    co_return;
}

} // namespace hl
