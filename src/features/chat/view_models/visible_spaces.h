#pragma once

#include "base/state/provider.h"
#include "base/state/subscription.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace hl {

class ProviderContainer;

// The spaces the signed-in user can see, as id → title, and a watch on that list. The list is the
// spaces feature's, which stands above the chat page, so the app hands it in (overrideWith); until
// then no list is known and a choice of spaces stays as it was made.
struct VisibleSpaces
{
    // Calls `onChange` whenever the list may have changed, until the subscription goes.
    std::function<Subscription(ProviderContainer &providers, std::function<void()> onChange)> watch;
    // The list as it stands, or none while it is loading or could not be read.
    std::function<std::optional<QHash<QString, QString>>(ProviderContainer &providers)> current;
};

extern const Provider<VisibleSpaces> visibleSpacesProvider;

} // namespace hl
