#pragma once

#include <chrono>

namespace hl {

// How long a Python session waits on its child.
struct PythonSessionLimits
{
    // How long a new child may take to say it is ready.
    std::chrono::milliseconds ready{10000};
    // How long one request may run before its caller is told it failed; the child goes on with it.
    std::chrono::milliseconds request{30000};
};

} // namespace hl
