/*
 * Keeps the overlay's variable list in step with a Python session. A refresh runs the listing
 * script in that session, parses the JSON object it prints and replaces the list, while the
 * session's activeChanged signal empties the list once the session ends. Listeners get the single
 * changed() signal for the list, the loading flag and the fold state alike, and read the values
 * back through the getters.
 */
#include "features/automation/view_models/python_variables_state.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/automation/models/json_key_order.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/python_variables_script.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace hl {

namespace {

QString stateFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PythonVariablesState::PythonVariablesState(PythonSession &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    // Activation alone changes no member, yet changed() must go out because isSessionActive() and
    // isShown() read the session directly.
    connect(&session, &PythonSession::activeChanged, this, [this](bool active) {
        if (!active)
            clearVariables();
        else
            Q_EMIT changed();
    });
}

bool PythonVariablesState::isSessionActive() const
{
    return m_session.isActive();
}

void PythonVariablesState::toggleExpanded()
{
    m_isExpanded = !m_isExpanded;
    Q_EMIT changed();
}

QCoro::Task<void> PythonVariablesState::refreshVariables()
{
    printLine(QStringLiteral("🔄 State: refreshVariables called, session active: ") +
              stateFlagText(isSessionActive()));
    co_await _refreshVariables();
}

void PythonVariablesState::clearVariables()
{
    setVariables({});
}

QCoro::Task<void> PythonVariablesState::_refreshVariables()
{
    printLine(QStringLiteral("🔄 _refreshVariables: session active: ") % stateFlagText(isSessionActive()) %
              QStringLiteral(", loading: ") % stateFlagText(m_isLoading));
    if (m_isLoading)
        co_return;
    if (!isSessionActive()) {
        setVariables({});
        co_return;
    }
    m_isLoading = true;
    Q_EMIT changed();
    // The overlay may be destroyed while the script runs, so no member may be touched after the
    // await until this pointer is checked; output and failure are locals and survive in the
    // coroutine frame.
    const QPointer<PythonVariablesState> self(this);
    QString output;
    QString failure;
    try {
        const PythonResult result = co_await m_session.execute(pythonVariablesScript());
        output = result.output.trimmed();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // A failure, empty output and unusable JSON all leave m_variables alone and still reach the
    // loading reset below; skipping that reset would block every later refresh.
    if (!failure.isEmpty()) {
        printWarning(QStringLiteral("Error refreshing variables: ") + failure);
    } else if (!output.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            printWarning(QStringLiteral("Failed to parse variables JSON: ") + error.errorString());
        } else if (!document.isObject()) {
            printWarning(QStringLiteral("Failed to parse variables JSON: not a JSON object"));
        } else {
            // QJsonObject sorts its keys: for {"b": ..., "a": ...} the log line shows a, b, which
            // is why the list below takes its order from the raw text.
            const QJsonObject found = document.object();
            printLine(QStringLiteral("📊 Variables parsed: [") % found.keys().join(QStringLiteral(", ")) %
                      u']');
            // In the order the session defined them, as the inspection writes them.
            QList<PythonVariable> variables;
            for (const QString &name : keysInWrittenOrder(output.toUtf8())) {
                const QJsonObject fields = found.value(name).toObject();
                // A missing or non-string field becomes an empty string here, so the variable is
                // still listed.
                variables.append({name, fields.value(QStringLiteral("type")).toString(),
                                  fields.value(QStringLiteral("value")).toString()});
            }
            m_variables = std::move(variables);
        }
    }
    m_isLoading = false;
    Q_EMIT changed();
}

void PythonVariablesState::setVariables(QList<PythonVariable> variables)
{
    m_variables = std::move(variables);
    Q_EMIT changed();
}

} // namespace hl

#include "moc_python_variables_state.cpp"
