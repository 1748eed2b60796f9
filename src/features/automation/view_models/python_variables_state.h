#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace hl {

class PythonSession;

// One user variable of a session as the overlay lists it.
struct PythonVariable
{
    QString name;
    QString type;
    // Its printed form, cut to 100 characters by the listing script.
    QString value;

    friend bool operator==(const PythonVariable &, const PythonVariable &) = default;
};

// What the variables overlay shows of a session: the variables found by the last refresh, whether a
// refresh runs and whether the list is unfolded. The variables go when the session ends (a restart, a
// killed child), since they went with it.
class PythonVariablesState : public QObject
{
    Q_OBJECT
public:
    explicit PythonVariablesState(PythonSession &session, QObject *parent = nullptr);

    const QList<PythonVariable> &variables() const { return m_variables; }
    bool isLoading() const { return m_isLoading; }
    bool isExpanded() const { return m_isExpanded; }
    bool isSessionActive() const;
    // The overlay shows only an active session that holds variables.
    bool isShown() const { return isSessionActive() && !m_variables.isEmpty(); }

    void toggleExpanded();
    // Lists the variables by running the listing script in the session. A refresh asked for while
    // one runs is dropped; a failure is logged and keeps the list as it was.
    QCoro::Task<void> refreshVariables();
    void clearVariables();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> _refreshVariables();
    void setVariables(QList<PythonVariable> variables);

    PythonSession &m_session;
    QList<PythonVariable> m_variables;
    bool m_isLoading = false;
    bool m_isExpanded = true;
};

} // namespace hl
