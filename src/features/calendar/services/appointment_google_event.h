#pragma once

#include "features/calendar/models/appointment_model.h"
#include "features/calendar/services/google_calendar_service.h"

namespace hl {

class HttpError;

// What an appointment puts into its Google event: "" for no place or notes.
GoogleEventFields googleEventOf(const AppointmentModel &row);
bool hasGoogleEvent(const AppointmentModel &row);
// Whether Google answered that it no longer has the event.
bool googleEventGone(const HttpError &error);

} // namespace hl
