/*
 * Supplies the default provider: its watch never calls back and its list is none, which differs
 * from an empty list.
 */
#include "features/chat/view_models/visible_spaces.h"

namespace hl {

const Provider<VisibleSpaces> visibleSpacesProvider{[](Ref &) {
    return VisibleSpaces{
        .watch = [](ProviderContainer &, std::function<void()>) { return Subscription(); },
        .current = [](ProviderContainer &) -> std::optional<QHash<QString, QString>> { return std::nullopt; },
    };
}};

} // namespace hl
