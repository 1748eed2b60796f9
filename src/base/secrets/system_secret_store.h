#pragma once

#include "base/secrets/fallback_secret_store.h"

#include <memory>

namespace hl {

// The app's secret store: the desktop keyring under the service "hearthloom", or, where no keyring
// answers, an owner-only file in the app's config folder (said once on the console). Secrets a run
// without a keyring left in the file move into the keyring once one answers, unless `leftovers` says
// this process only reads them.
std::unique_ptr<SecretStore> createSystemSecretStore(
    FallbackSecretStore::Leftovers leftovers = FallbackSecretStore::Leftovers::MoveToPreferred);

} // namespace hl
