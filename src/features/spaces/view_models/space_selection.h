#pragma once

#include "base/state/provider.h"

#include <QStringList>

#include <memory>

namespace hl {

// The ids of the spaces chosen in the picker, in the order chosen: one list per container, which every
// chat surface that keeps the picker's result shares. The picker empties it when it opens.
extern const Provider<std::shared_ptr<QStringList>> selectedSpaceIdsProvider;

} // namespace hl
