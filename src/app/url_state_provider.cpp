/*
 * Defines the shared provider that holds an optional string.
 */
#include "app/url_state_provider.h"

namespace hl {

const StateProvider<std::optional<QString>> urlStateProvider;

} // namespace hl
