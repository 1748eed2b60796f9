#pragma once

#include "features/automation/view_models/python_variables_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace hl {

class PythonSession;

// How the scenario page drives its variables overlay: the overlay attaches its state while it is
// there, and the page asks for a refresh after a run and a clear after a restart. Without an attached
// state both do nothing.
class PythonVariablesController : public QObject
{
    Q_OBJECT
public:
    // `session` is the page's global session, whose variables are listed.
    explicit PythonVariablesController(PythonSession &session, QObject *parent = nullptr);

    PythonSession &session() const { return m_session; }
    PythonVariablesState *attachedState() const { return m_state; }

    QCoro::Task<void> refreshVariables();
    void clearVariables();
    void attach(PythonVariablesState *state);
    void detach();

private:
    PythonSession &m_session;
    QPointer<PythonVariablesState> m_state;
};

} // namespace hl
