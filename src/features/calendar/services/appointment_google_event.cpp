/*
 * Maps an appointment row to the fields of its Google event and reads Google's side back: whether
 * a row has an event, and whether an error means it is gone.
 */
#include "features/calendar/services/appointment_google_event.h"

#include "base/net/http_error.h"

namespace hl {

GoogleEventFields googleEventOf(const AppointmentModel &row)
{
    return {.summary = row.title,
            .start = row.startTime,
            .end = row.endTime,
            .description = row.detailContent.value_or(QString()),
            .location = row.location.value_or(QString())};
}

bool hasGoogleEvent(const AppointmentModel &row)
{
    // An empty id counts as no event.
    return row.googleEventId && !row.googleEventId->isEmpty();
}

bool googleEventGone(const HttpError &error)
{
    return error.kind() == HttpError::Kind::Status && (error.status() == 404 || error.status() == 410);
}

} // namespace hl
