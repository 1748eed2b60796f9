#pragma once

#include "base/state/provider_base.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace hl {

class Ref;

// Providers of one kind keyed by an argument: `usersProvider(userId)`. The same key gives the same
// provider, so every watcher of one key shares one state. Members are kept for the life of the
// process (they are only definitions; their state lives in containers and follows the usual rules).
// Keys need operator<. The factory gets the key by value, which keeps coroutine factories safe.
template<typename P, typename Key>
class Family
{
public:
    using Factory = std::function<typename P::Factory::result_type(Ref &, Key)>;

    explicit Family(Factory factory, Disposal disposal = Disposal::KeepAlive)
        : m_factory(std::move(factory)), m_disposal(disposal)
    {
    }

    // For notifier providers whose notifier is constructed from the key alone.
    explicit Family(Disposal disposal = Disposal::KeepAlive) requires
        std::constructible_from<typename P::Element::NotifierType, Key>
        : Family([](Ref &,
                    Key key) { return std::make_unique<typename P::Element::NotifierType>(std::move(key)); },
                 disposal)
    {
    }

    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    const P &operator()(const Key &key) const;

private:
    Factory m_factory;
    Disposal m_disposal;
    mutable std::map<Key, std::unique_ptr<P>> m_members;
};

template<typename P, typename Key>
const P &Family<P, Key>::operator()(const Key &key) const
{
    auto found = m_members.find(key);
    if (found == m_members.end()) {
        auto member = std::make_unique<P>([this, key](Ref &ref) { return m_factory(ref, key); }, m_disposal);
        found = m_members.emplace(key, std::move(member)).first;
    }
    return *found->second;
}

} // namespace hl
