#include "base/state/provider_element.h"

#include "base/error/app_exception.h"
#include "base/state/container_operation.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "base/state/watcher.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace hl {

ProviderElement::ProviderElement(ProviderContainer &container, const ProviderBase &provider)
    : m_container(container), m_provider(provider), m_ref(std::make_shared<Ref>(*this))
{
}

ProviderElement::~ProviderElement() = default;

void ProviderElement::ensureBuilt()
{
    if (m_building)
        throw AppException(QStringLiteral("A provider depends on itself."));
    if (!m_dirty)
        return;
    m_dirty = false;
    m_building = true;
    // Edges to the old dependencies stay (emptied) until the build is over, so that an auto-dispose
    // dependency that is watched again is not released and restarted in between.
    const std::set<ProviderElement *> previous = std::exchange(m_dependencies, {});
    for (ProviderElement *dependency : previous)
        dependency->m_dependents[this] = DependentEdge{};
    build();
    m_building = false;
    dropStaleDependencies(previous);
}

void ProviderElement::dropStaleDependencies(const std::set<ProviderElement *> &previous)
{
    for (ProviderElement *dependency : previous) {
        if (m_dependencies.contains(dependency))
            continue;
        dependency->m_dependents.erase(this);
        m_container.releaseIfUnused(*dependency);
    }
}

void ProviderElement::markDirty()
{
    if (markDirtyQuietly())
        notifyListeners();
}

void ProviderElement::notifyChanged()
{
    // A value settled while building is simply what the ongoing read returns.
    if (m_building)
        return;
    notifyListeners();
}

bool ProviderElement::markDirtyQuietly()
{
    if (m_dirty || m_building)
        return false;
    endBuild();
    m_dirty = true;
    return true;
}

// Marks everything downstream dirty first and only then runs watchers, so that a watcher reading in its
// callback never sees a half-updated graph, and a provider reached by two paths is announced once.
// Selections are checked after the plain edges, when their inputs are as fresh as they get.
void ProviderElement::notifyListeners()
{
    ContainerOperation operation(m_container);
    std::vector<ProviderElement *> affected{this};
    std::deque<std::pair<ProviderElement *, ProviderElement *>> selectionEdges; // dependency, dependent
    std::size_t next = 0;
    while (next < affected.size() || !selectionEdges.empty()) {
        if (next < affected.size()) {
            ProviderElement *changed = affected[next++];
            std::vector<std::pair<ProviderElement *, bool>> dependents;
            for (const auto &[dependent, edge] : changed->m_dependents)
                dependents.emplace_back(dependent, edge.watchesEverything);
            for (const auto &[dependent, watchesEverything] : dependents) {
                if (!watchesEverything)
                    selectionEdges.emplace_back(changed, dependent);
                else if (dependent->markDirtyQuietly())
                    affected.push_back(dependent);
            }
            continue;
        }
        const auto [dependency, dependent] = selectionEdges.front();
        selectionEdges.pop_front();
        const auto edge = dependency->m_dependents.find(dependent);
        if (edge != dependency->m_dependents.end() && edge->second.changed() && dependent->markDirtyQuietly())
            affected.push_back(dependent);
    }
    for (ProviderElement *element : affected)
        element->runWatchers();
}

void ProviderElement::runWatchers()
{
    // Callbacks may subscribe or unsubscribe; run the ones present now and still attached.
    const std::vector<std::shared_ptr<Watcher>> watchers = m_watchers;
    for (const std::shared_ptr<Watcher> &watcher : watchers) {
        if (watcher->element != this)
            continue;
        if (!watcher->selectionChanged || watcher->selectionChanged())
            watcher->onChange();
    }
}

bool ProviderElement::DependentEdge::changed() const
{
    bool any = false;
    for (const std::function<bool()> &selectionChanged : selections)
        any = selectionChanged() || any; // every check runs, so each keeps its last value current
    return any;
}

void ProviderElement::addDependency(ProviderElement &dependency, std::function<bool()> selectionChanged)
{
    if (&dependency == this)
        throw AppException(QStringLiteral("A provider depends on itself."));
    m_dependencies.insert(&dependency);
    DependentEdge &edge = dependency.m_dependents[this];
    if (selectionChanged)
        edge.selections.push_back(std::move(selectionChanged));
    else
        edge.watchesEverything = true;
}

void ProviderElement::addWatcher(std::shared_ptr<Watcher> watcher)
{
    watcher->element = this;
    m_watchers.push_back(std::move(watcher));
}

void ProviderElement::removeWatcher(Watcher &watcher)
{
    watcher.element = nullptr;
    std::erase_if(m_watchers,
                  [&watcher](const std::shared_ptr<Watcher> &entry) { return entry.get() == &watcher; });
}

bool ProviderElement::hasListeners() const
{
    return !m_watchers.empty() || !m_dependents.empty();
}

void ProviderElement::forgetDependent(ProviderElement &dependent)
{
    m_dependents.erase(&dependent);
}

void ProviderElement::endBuild()
{
    cancelBuild();
    m_ref->endBuild();
}

void ProviderElement::dispose()
{
    detachWatchers();
    endBuild();
    m_ref->detach();
    disposeValue();
}

void ProviderElement::detachWatchers()
{
    for (const std::shared_ptr<Watcher> &watcher : m_watchers)
        watcher->element = nullptr;
    m_watchers.clear();
}

} // namespace hl
