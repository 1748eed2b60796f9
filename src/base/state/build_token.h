#pragma once

namespace hl {

class ProviderElement;

// Shared between a provider's state and the coroutine finishing one of its builds: the state clears
// `element` when that build is superseded or disposed, and the coroutine then drops its result.
struct BuildToken
{
    ProviderElement *element = nullptr;
};

} // namespace hl
