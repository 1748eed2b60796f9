/*
 * Defines the one provider object through which AnonymousNotifier is reached.
 */
#include "features/shell/view_models/anonymous_provider.h"

namespace hl {

const NotifierProvider<AnonymousNotifier> anonymousProvider;

} // namespace hl
