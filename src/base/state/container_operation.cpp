/*
 * Brackets a scope with beginOperation and endOperation on the container, so an early return or an
 * exception still ends it.
 */
#include "base/state/container_operation.h"

#include "base/state/provider_container.h"

namespace hl {

ContainerOperation::ContainerOperation(ProviderContainer &container) : m_container(container)
{
    m_container.beginOperation();
}

ContainerOperation::~ContainerOperation()
{
    m_container.endOperation();
}

} // namespace hl
