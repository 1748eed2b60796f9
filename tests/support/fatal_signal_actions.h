#pragma once

#include <signal.h>

#include <array>

namespace hl::test {

// Qt Test 6.4 leaves its crash handler installed when a class's run ends; the next class's run then
// takes it for the handler it replaces and, on a crash, hands the signal back to itself forever: the
// binary prints "Received signal" without end instead of dying. The shared main keeps the actions
// from before the first class and puts them back after each.
class FatalSignalActions
{
public:
    FatalSignalActions();

    void restore() const;

private:
    // The signals Qt Test handles.
    static constexpr std::array<int, 10> handledSignals{SIGHUP, SIGINT, SIGQUIT, SIGILL,  SIGABRT,
                                                        SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};

    std::array<struct sigaction, handledSignals.size()> m_actions{};
};

} // namespace hl::test
