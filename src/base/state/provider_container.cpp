#include "base/state/provider_container.h"

namespace hl {

ProviderContainer::ProviderContainer(QObject *parent) : QObject(parent)
{
}

ProviderContainer::~ProviderContainer()
{
    m_destroying = true;
    // Watchers go first: tearing one provider down can settle another (a client going away aborts a
    // load), and nobody may hear of that and read from a container that is half gone.
    for (auto &entry : m_elements)
        entry.second->detachWatchers();
    for (auto &entry : m_elements)
        entry.second->dispose();
    m_elements.clear();
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    ContainerOperation operation(*this);
    const auto found = m_elements.find(&provider);
    if (found != m_elements.end())
        found->second->markDirty();
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    return m_elements.contains(&provider);
}

ProviderElement &ProviderContainer::elementFor(const ProviderBase &provider)
{
    const auto found = m_elements.find(&provider);
    if (found != m_elements.end())
        return *found->second;
    const auto overridden = m_overrides.find(&provider);
    std::unique_ptr<ProviderElement> element =
        overridden != m_overrides.end() ? overridden->second(*this) : provider.createElement(*this);
    ProviderElement &created = *element;
    m_elements.emplace(&provider, std::move(element));
    // Read but not watched: released once the current operation is over.
    releaseIfUnused(created);
    return created;
}

void ProviderContainer::beginOperation()
{
    ++m_operationDepth;
}

void ProviderContainer::endOperation()
{
    if (m_operationDepth == 1)
        releaseCandidates();
    --m_operationDepth;
}

void ProviderContainer::unwatch(Watcher &watcher)
{
    ContainerOperation operation(*this);
    ProviderElement &element = *watcher.element;
    element.removeWatcher(watcher);
    releaseIfUnused(element);
}

void ProviderContainer::releaseIfUnused(ProviderElement &element)
{
    if (!m_destroying && element.provider().disposal() == Disposal::AutoDispose && !element.hasListeners())
        m_releaseCandidates.push_back(&element.provider());
}

// Runs inside the outermost operation, so that releases caused by releasing queue up here as well.
void ProviderContainer::releaseCandidates()
{
    while (!m_releaseCandidates.empty()) {
        const ProviderBase *provider = m_releaseCandidates.back();
        m_releaseCandidates.pop_back();
        const auto found = m_elements.find(provider);
        if (found == m_elements.end() || found->second->hasListeners())
            continue;
        std::unique_ptr<ProviderElement> element = std::move(found->second);
        m_elements.erase(found);
        element->dispose();
        for (ProviderElement *dependency : element->dependencies()) {
            dependency->forgetDependent(*element);
            releaseIfUnused(*dependency);
        }
    }
}

} // namespace hl

#include "moc_provider_container.cpp"
