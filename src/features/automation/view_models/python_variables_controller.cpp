/*
 * Relays the page's refresh and clear requests to whichever overlay state is attached. The state
 * is held through a QPointer, so one that is destroyed without detach() reads as null and the
 * requests then only log.
 */
#include "features/automation/view_models/python_variables_controller.h"

#include "base/log/console.h"
#include "features/automation/view_models/python_variables_state.h"

namespace hl {

namespace {

QString attachedText(bool attached)
{
    return attached ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PythonVariablesController::PythonVariablesController(PythonSession &session, QObject *parent)
    : QObject(parent), m_session(session)
{
}

QCoro::Task<void> PythonVariablesController::refreshVariables()
{
    // This local copy fixes which state is refreshed: an attach() or detach() during the await
    // changes m_state, not this call.
    const QPointer<PythonVariablesState> state = m_state;
    printLine(QStringLiteral("🔄 Controller: refreshVariables called, state attached: ") +
              attachedText(state));
    if (state)
        co_await state->refreshVariables();
}

void PythonVariablesController::clearVariables()
{
    printLine(QStringLiteral("🧹 Controller: clearVariables called, state attached: ") +
              attachedText(m_state));
    if (m_state)
        m_state->clearVariables();
}

void PythonVariablesController::attach(PythonVariablesState *state)
{
    m_state = state;
}

void PythonVariablesController::detach()
{
    m_state = nullptr;
}

} // namespace hl

#include "moc_python_variables_controller.cpp"
