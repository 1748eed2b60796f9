/*
 * Defines the one provider object that the header declares extern.
 */
#include "router/url_state_provider.h"

namespace hl {

const StateProvider<std::optional<QString>> urlStateProvider;

} // namespace hl
