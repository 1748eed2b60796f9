#pragma once

#include "base/state/element_provider.h"
#include "base/state/family.h"
#include "base/state/future_element.h"

namespace hl {

// A provider of one asynchronous result, read as an AsyncValue<T>; computed on first use and kept
// until invalidated. Factory: QCoro::Task<T>(hl::Ref &).
template<typename T>
class FutureProvider : public ElementProvider<FutureElement<T>>
{
public:
    using ElementProvider<FutureElement<T>>::ElementProvider;
};

template<typename T, typename Key>
using FutureProviderFamily = Family<FutureProvider<T>, Key>;

} // namespace hl
