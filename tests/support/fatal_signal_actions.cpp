/*
 * The constructor only reads the current action of each handled signal; restore() installs those
 * saved actions again and can be called repeatedly.
 */
#include "fatal_signal_actions.h"

namespace hl::test {

FatalSignalActions::FatalSignalActions()
{
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], nullptr, &m_actions[i]);
}

void FatalSignalActions::restore() const
{
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &m_actions[i], nullptr);
}

} // namespace hl::test
