#pragma once

namespace hl {

class ProviderContainer;

// Marks a span of work on a container (a read, a notification, an unsubscription). Providers that lose
// their last watcher inside it are released when the outermost span ends, never in the middle of a
// notification that is still walking their listeners.
class ContainerOperation
{
public:
    explicit ContainerOperation(ProviderContainer &container);
    ~ContainerOperation();

    ContainerOperation(const ContainerOperation &) = delete;
    ContainerOperation &operator=(const ContainerOperation &) = delete;

private:
    ProviderContainer &m_container;
};

} // namespace hl
