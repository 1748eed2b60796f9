#pragma once

#include "base/state/element_provider.h"
#include "base/state/family.h"
#include "base/state/notifier_element.h"

#include <concepts>
#include <memory>

namespace hl {

// A provider of a notifier object N (a StateNotifier or an AsyncNotifier subclass): reading it gives
// N's state(), container.notifier(...) gives the object for its operations. Without a factory, N is
// default-constructed. Factory: std::unique_ptr<N>(hl::Ref &).
template<typename N>
class NotifierProvider : public ElementProvider<NotifierElement<N>>
{
public:
    using ElementProvider<NotifierElement<N>>::ElementProvider;

    explicit NotifierProvider(Disposal disposal = Disposal::KeepAlive) requires std::default_initializable<N>
        : ElementProvider<NotifierElement<N>>([](Ref &) { return std::make_unique<N>(); }, disposal)
    {
    }
};

// Without a factory, each member's notifier is constructed from its key.
template<typename N, typename Key>
using NotifierProviderFamily = Family<NotifierProvider<N>, Key>;

} // namespace hl
