#pragma once

#include "base/state/element_provider.h"
#include "base/state/family.h"
#include "base/state/stream_element.h"

namespace hl {

// A provider of a live value, read as an AsyncValue<T> holding the latest item of the stream its
// factory starts. Factory: QCoro::AsyncGenerator<T>(hl::Ref &); for a signal, return hl::signalStream.
template<typename T>
class StreamProvider : public ElementProvider<StreamElement<T>>
{
public:
    using ElementProvider<StreamElement<T>>::ElementProvider;
};

template<typename T, typename Key>
using StreamProviderFamily = Family<StreamProvider<T>, Key>;

} // namespace hl
