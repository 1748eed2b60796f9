/*
 * Opens the repository's appointment stream with the provider's own lifetime, so the stream is
 * bound to the provider that feeds it.
 */
#include "features/calendar/view_models/appointment_providers.h"

#include "base/state/provider_container.h"
#include "features/calendar/repo/appointment_repository.h"

namespace hl {

const StreamProvider<QList<AppointmentModel>> appointmentStreamProvider{
    [](Ref &ref) { return ref.read(appointmentRepo)->getAppointments(ref.lifetime()); },
    Disposal::AutoDispose};

} // namespace hl
