#pragma once

#include "base/state/provider.h"

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The backend client the comment store talks to: the process's own. Comments reach the table directly,
// not through the note repository.
extern const Provider<backend::SupabaseClient *> commentBackendClient;

} // namespace hl
