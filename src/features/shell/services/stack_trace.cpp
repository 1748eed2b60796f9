/*
 * Walks the calling thread's stack with backtrace() and joins the frames' descriptions into one
 * string.
 */
#include "features/shell/services/stack_trace.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

namespace hl {

QString currentStackTrace()
{
    constexpr int maxFrames = 64;
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The array and its strings are one allocation, so this single call frees them all.
    std::free(symbols);
    return lines.join(u'\n');
}

} // namespace hl
