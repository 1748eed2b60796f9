/*
 * Defines how the embedding service and the chunk store are created. The store obtains its
 * embedding service through the Ref, so it uses the instance the other provider supplies.
 */
#include "features/ai/services/space_providers.h"

#include "backend/supabase_client.h"
#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider{[](Ref &) {
    return std::make_shared<EmbeddingService>();
}};

const Provider<std::shared_ptr<SpaceVectorStoreService>> spaceVectorStoreServiceProvider{[](Ref &ref) {
    return std::make_shared<SpaceVectorStoreService>(processBackendClient(),
                                                     ref.read(embeddingServiceProvider));
}};

} // namespace hl
