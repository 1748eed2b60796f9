#pragma once

#include <functional>

namespace hl {

class ProviderElement;

// One subscription to a provider: what to run on a change and, for a selection, whether the selected
// part changed. Shared by the provider's state and the Subscription handle.
struct Watcher
{
    std::function<void()> onChange;
    std::function<bool()> selectionChanged; // empty: every change counts
    ProviderElement *element = nullptr;     // null once unsubscribed or the container has ended
};

} // namespace hl
