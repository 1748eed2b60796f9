#pragma once

#include "base/error/notice.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/google_mirror.h"

#include <QString>

#include <exception>

namespace hl {

// What the page tells after a change of an appointment was stored: `done` (empty for a change that
// needs no word of its own), then, as a notice and not as a failure, what did not follow the row:
// the user's Google calendar, the reminder (a warning then). Empty when there is nothing to tell.
Notice appointmentWriteNotice(const QString &done, const AppointmentWrite &write);

// What the page tells after a mirror pass: the changes made here that Google now took, and those it
// still did not (a warning then). Empty when the pass had none to send.
Notice googleMirrorNotice(const GoogleMirrorCounts &counts);
// What the page tells, as a failure, when a mirror pass could not run to its end.
Notice googleMirrorFailureNotice();

// Why a change of the page's appointments failed, after `lead`, in the calendar's words: the page's
// own checks say what to mend; a backend that cannot be reached or refuses is said as such, and its
// answer is for the log only.
QString appointmentFailureNotice(const QString &lead, const std::exception_ptr &failure);

} // namespace hl
