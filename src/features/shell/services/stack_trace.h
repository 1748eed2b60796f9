#pragma once

#include <QString>

namespace hl {

// The calling thread's stack as the C library can name it, one frame a line, for the console lines
// that report an unexpected failure.
QString currentStackTrace();

} // namespace hl
