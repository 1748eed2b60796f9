/*
 * Checks the tag in the public show() and remove(), then hands over to the virtual showToast() and
 * removeToast(), so both operations refuse a blank tag before any platform code runs.
 */
#include "notify/desktop_notifier.h"

#include "base/error/app_exception.h"

namespace hl {
namespace {

void requireTag(const QString &tag)
{
    // Trimming makes a tag of spaces blank too.
    if (tag.trimmed().isEmpty())
        throw AppException(QStringLiteral("A notification tag must not be blank."));
}

} // namespace

DesktopNotifier::~DesktopNotifier() = default;

QCoro::Task<void> DesktopNotifier::show(DesktopNotification notification)
{
    requireTag(notification.tag);
    co_await showToast(std::move(notification));
}

QCoro::Task<void> DesktopNotifier::remove(QString tag, QString group)
{
    requireTag(tag);
    co_await removeToast(std::move(tag), std::move(group));
}

} // namespace hl
