#pragma once

#include "base/state/provider.h"

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The backend client of a container. A container has none of its own: start-up sets the one it made
// with useBackendClient(), tests set theirs; reading it before that throws AppException. Repositories
// and services take it in their provider's factory:
//     std::make_shared<NoteRepository>(*ref.watch(backendClientProvider))
extern const Provider<backend::SupabaseClient *> backendClientProvider;

// Makes `client` the backend client of `providers`; allowed only before anything there has read it.
// The client must outlive what the container builds over it.
void useBackendClient(ProviderContainer &providers, backend::SupabaseClient &client);

} // namespace hl
