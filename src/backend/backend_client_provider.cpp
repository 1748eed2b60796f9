/*
 * Supplies a provider whose default factory throws, until useBackendClient() overrides it with one
 * that returns the caller's client by pointer, without owning it.
 */
#include "backend/backend_client_provider.h"

#include "base/error/app_exception.h"

namespace hl {

const Provider<backend::SupabaseClient *> backendClientProvider{[](Ref &) -> backend::SupabaseClient * {
    throw AppException(QStringLiteral("The backend client has not been set up."));
}};

void useBackendClient(ProviderContainer &providers, backend::SupabaseClient &client)
{
    providers.overrideWith(backendClientProvider, [client = &client](Ref &) { return client; });
}

} // namespace hl
