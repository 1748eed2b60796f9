#pragma once

#include <utility>

namespace hl {

// A part of a provider's value. Watching a selection re-runs the watcher only when the selected part
// changes (compared with ==), e.g.
//     ref.watch(hl::select(followUserStreamProvider(uid), [target](const auto &list) { ... }));
template<typename P, typename F>
struct Selection
{
    const P &provider;
    F selector;
};

template<typename P, typename F>
Selection<P, F> select(const P &provider, F selector)
{
    return {provider, std::move(selector)};
}

} // namespace hl
