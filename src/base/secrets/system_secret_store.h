#pragma once

#include "base/secrets/secret_store.h"

#include <memory>

namespace hl {

// The app's secret store: the desktop keyring under the service "hearthloom", or, where no keyring
// answers, an owner-only file in the app's config folder (said once on the console).
std::unique_ptr<SecretStore> createSystemSecretStore();

} // namespace hl
