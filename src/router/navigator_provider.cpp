/*
 * Creates a Navigator that follows no router yet.
 */
#include "router/navigator_provider.h"

namespace hl {

const Provider<std::shared_ptr<Navigator>> navigatorProvider{[](Ref &) {
    return std::make_shared<Navigator>();
}};

} // namespace hl
