#pragma once

#include "base/state/stream_provider.h"
#include "features/calendar/models/appointment_model.h"

#include <QList>

namespace hl {

// Every appointment the signed-in user may read, again after every change of the table; a failure
// (a refused stream, a row that cannot be read) becomes the error state. Released when nobody watches it.
extern const StreamProvider<QList<AppointmentModel>> appointmentStreamProvider;

} // namespace hl
