#pragma once

#include "base/state/provider.h"
#include "router/router.h"

#include <memory>

namespace hl {

// Where every new router starts, before its redirect.
inline const QString appInitialLocation = QStringLiteral("/command");

// The main window's router: a new one, starting again at the initial location, whenever the sign-in
// state or the pending deep link changes (a refreshed token changes neither).
extern const Provider<std::shared_ptr<Router>> routerProvider;

} // namespace hl
