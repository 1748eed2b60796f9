/*
 * Takes the origin for the board's pictures from the backend client's own URL.
 */
#include "features/board/view_models/board_image_origin.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"

namespace hl {

const Provider<QUrl> boardImageOrigin{[](Ref &ref) {
    return ref.watch(backendClientProvider)->url();
}};

} // namespace hl
