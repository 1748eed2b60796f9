#pragma once

#include <QObject>

namespace hl {

// What a PythonSession's waits listen to. It is an object of its own so that it can outlive the
// session: a wait in progress when the session is destroyed is still woken, finds the session gone
// and fails, instead of staying suspended for good with everything its coroutine holds.
class PythonSessionWake : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The start or the request in flight has come to an end.
    void startSettled();
    void requestSettled();
};

} // namespace hl
