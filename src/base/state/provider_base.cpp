/*
 * Stores a provider's disposal policy and defines its virtual destructor.
 */
#include "base/state/provider_base.h"

namespace hl {

ProviderBase::ProviderBase(Disposal disposal) : m_disposal(disposal)
{
}

ProviderBase::~ProviderBase() = default;

} // namespace hl
