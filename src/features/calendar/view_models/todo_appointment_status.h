#pragma once

#include "base/state/future_provider.h"
#include "features/calendar/models/appointment_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hl {

// How far away an appointment is, as a to-do row tells it: "종료됨" once it ended, "진행중" once it
// started, else "즉시" or the whole months, weeks, days, hours or minutes until its start ("3일 뒤").
QString appointmentStatusText(const QDateTime &start, const QDateTime &end, const QDateTime &now);

// The appointment a to-do points at, or none when it is gone or cannot be read. Loaded again once
// nobody watches it.
extern const FutureProviderFamily<std::optional<AppointmentModel>, QString> todoAppointmentProvider;

} // namespace hl
