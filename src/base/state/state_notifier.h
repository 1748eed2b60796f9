#pragma once

#include "base/state/notifier.h"

#include <concepts>
#include <optional>
#include <utility>

namespace hl {

// A notifier holding a plain value: build() gives the first one, setState() changes it.
template<typename T>
class StateNotifier : public Notifier
{
public:
    const T &state() const { return *m_state; }

protected:
    virtual T build() = 0;

    // Replaces the state and emits changed(), unless the new value equals the old one.
    void setState(T state);

private:
    void rebuildState() final { m_state.emplace(build()); }

    std::optional<T> m_state;
};

template<typename T>
void StateNotifier<T>::setState(T state)
{
    if constexpr (std::equality_comparable<T>) {
        if (m_state && *m_state == state)
            return;
    }
    m_state.emplace(std::move(state));
    Q_EMIT changed();
}

} // namespace hl
