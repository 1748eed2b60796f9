#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace hl {

class ProviderBase;
class ProviderContainer;
class Ref;
struct Watcher;

// The state of one provider in one container: the value (held by the subclass), the providers it
// watches, the providers and subscriptions watching it, and whether it must be built (again) before
// the next read. Built lazily: nothing runs until the first read or watch.
class ProviderElement
{
public:
    ProviderElement(ProviderContainer &container, const ProviderBase &provider);
    virtual ~ProviderElement();

    ProviderElement(const ProviderElement &) = delete;
    ProviderElement &operator=(const ProviderElement &) = delete;

    const ProviderBase &provider() const { return m_provider; }
    ProviderContainer &container() const { return m_container; }

    // Builds the value if it was never built or was invalidated since. Throws when a provider ends up
    // reading itself.
    void ensureBuilt();
    // Disposes the current value's resources and marks it for a lazy rebuild; dependents and watchers
    // hear of it once, however often it happens before the next build.
    void markDirty();
    // Tells dependents and watchers that the value changed (a notifier's state, an async result).
    void notifyChanged();

    // Records that this provider's current build watches `dependency` (all of it, or a selection).
    void addDependency(ProviderElement &dependency, std::function<bool()> selectionChanged);
    void addWatcher(std::shared_ptr<Watcher> watcher);
    void removeWatcher(Watcher &watcher);
    bool hasListeners() const;
    const std::set<ProviderElement *> &dependencies() const { return m_dependencies; }
    void forgetDependent(ProviderElement &dependent);

    // Final teardown, on release or when the container ends: nothing of this state runs afterwards.
    void dispose();
    // Lets go of every watcher without telling it: the watched state is about to end.
    void detachWatchers();

protected:
    // Builds the value; failures of the provider's factory are kept as the value's error.
    virtual void build() = 0;
    // Lets go of the async work of the current build (its result is dropped).
    virtual void cancelBuild() {}
    // Frees what outlives single builds (a notifier).
    virtual void disposeValue() {}

    Ref &ref() const { return *m_ref; }
    const std::shared_ptr<Ref> &sharedRef() const { return m_ref; }

private:
    // How a dependent watches this provider; reset at each of the dependent's builds.
    struct DependentEdge
    {
        bool watchesEverything = false;
        std::vector<std::function<bool()>> selections;

        bool changed() const;
    };

    void endBuild();
    bool markDirtyQuietly();
    void notifyListeners();
    void runWatchers();
    void dropStaleDependencies(const std::set<ProviderElement *> &previous);

    ProviderContainer &m_container;
    const ProviderBase &m_provider;
    std::shared_ptr<Ref> m_ref;
    bool m_dirty = true;
    bool m_building = false;
    std::set<ProviderElement *> m_dependencies;
    std::map<ProviderElement *, DependentEdge> m_dependents;
    std::vector<std::shared_ptr<Watcher>> m_watchers;
};

} // namespace hl
