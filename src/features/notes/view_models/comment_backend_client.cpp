/*
 * Provides a non-owning pointer to the backend client that the process shares.
 */
#include "features/notes/view_models/comment_backend_client.h"

#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<backend::SupabaseClient *> commentBackendClient{[](Ref &) {
    return &processBackendClient();
}};

} // namespace hl
