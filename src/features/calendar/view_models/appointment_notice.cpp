#include "features/calendar/view_models/appointment_notice.h"

#include <QStringList>

namespace hl {

QString appointmentWriteNotice(const QString &done, const AppointmentWrite &write)
{
    QStringList parts;
    if (!done.isEmpty())
        parts.append(done);
    if (write.googleFailure)
        parts.append(QStringLiteral("Google Calendar에는 반영되지 않았습니다: ") + *write.googleFailure);
    if (write.reminderFailure)
        parts.append(QStringLiteral("알림을 맞추지 못했습니다: ") + *write.reminderFailure);
    return parts.join(u' ');
}

} // namespace hl
