#pragma once

#include "features/calendar/services/appointment_editor.h"

#include <QString>

namespace hl {

// What the page tells after a change of an appointment was stored: `done` (empty for a change that
// needs no word of its own), then, as a notice and not as a failure, what did not follow the row:
// the user's Google calendar, the reminder. Empty when there is nothing to tell.
QString appointmentWriteNotice(const QString &done, const AppointmentWrite &write);

} // namespace hl
