#pragma once

#include "base/state/state_notifier.h"

#include <functional>
#include <utility>

namespace hl {

class Ref;

// The notifier of a state provider: a value anyone may set. Invalidating the provider puts the initial
// value back.
template<typename T>
class StateController final : public StateNotifier<T>
{
public:
    using Initial = std::function<T(Ref &)>;

    explicit StateController(Initial initial) : m_initial(std::move(initial)) {}

    void set(T value) { this->setState(std::move(value)); }
    void update(const std::function<T(const T &)> &change) { set(change(this->state())); }

private:
    T build() override { return m_initial(this->ref()); }

    Initial m_initial;
};

} // namespace hl
