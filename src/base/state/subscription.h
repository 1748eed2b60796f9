#pragma once

#include <memory>

namespace hl {

struct Watcher;

// A watch on a provider, held by whoever re-renders on its changes. Destroying (or resetting) it
// unsubscribes; the last watcher of an auto-dispose provider going releases that provider. It may
// outlive its container, after which it does nothing.
class [[nodiscard]] Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<Watcher> watcher);
    ~Subscription();

    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    void reset();
    bool isActive() const;

private:
    std::shared_ptr<Watcher> m_watcher;
};

} // namespace hl
