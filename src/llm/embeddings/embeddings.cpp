/*
 * Defines the virtual destructor, so deleting through the base type destroys the adapter.
 */
#include "llm/embeddings/embeddings.h"

namespace hl::llm {

Embeddings::~Embeddings() = default;

} // namespace hl::llm
