#pragma once

#include "notify/desktop_notifier.h"

#include <QList>
#include <QString>

#include <utility>

namespace hl::test {

// A DesktopNotifier that only writes down what it was asked, for tests of the code that notifies.
// Optionally fails every toast, or every removal, as a notifier with no desktop behind it would.
class RecordingDesktopNotifier : public DesktopNotifier
{
public:
    QList<DesktopNotification> shown;
    QList<std::pair<QString, QString>> removed; // (tag, group)
    bool failToShow = false;
    bool failToRemove = false;

protected:
    QCoro::Task<void> showToast(DesktopNotification notification) override;
    QCoro::Task<void> removeToast(QString tag, QString group) override;
};

} // namespace hl::test
