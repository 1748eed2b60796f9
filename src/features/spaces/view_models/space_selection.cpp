/*
 * Starts each container's shared selection as an empty, changeable list.
 */
#include "features/spaces/view_models/space_selection.h"

namespace hl {

const Provider<std::shared_ptr<QStringList>> selectedSpaceIdsProvider{[](Ref &) {
    return std::make_shared<QStringList>();
}};

} // namespace hl
