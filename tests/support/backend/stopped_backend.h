#pragma once

#include "support/backend/local_backend.h"

namespace hl::test {

// The local backend stopped for as long as this lives, then started again on the same port and data:
// what a client sees when its backend goes away.
class StoppedBackend
{
public:
    StoppedBackend() { LocalBackend::instance().stop(); }
    ~StoppedBackend() { LocalBackend::instance().restart(); }

    StoppedBackend(const StoppedBackend &) = delete;
    StoppedBackend &operator=(const StoppedBackend &) = delete;
};

} // namespace hl::test
