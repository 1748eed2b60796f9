#pragma once

#include "base/state/provider.h"
#include "features/ai/services/embedding_service.h"
#include "features/ai/services/space_vector_store_service.h"

#include <memory>

namespace hl {

// The one EmbeddingService of the process.
extern const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider;
// The one SpaceVectorStoreService, over the process's backend client.
extern const Provider<std::shared_ptr<SpaceVectorStoreService>> spaceVectorStoreServiceProvider;

} // namespace hl
