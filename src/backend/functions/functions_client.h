#pragma once

#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl::backend {

class BackendConnection;

// Server-side functions at functions/v1/<name>, called with POST as the signed-in user.
class FunctionsClient
{
public:
    explicit FunctionsClient(std::shared_ptr<const BackendConnection> connection);

    // Sends `body` as JSON (nothing when undefined) and gives the answer: parsed JSON for a JSON
    // answer, the text otherwise, null when empty. A non-2xx status throws a BackendException whose
    // message is the function's error text and whose details are its whole answer.
    QCoro::Task<QJsonValue> invoke(const QString &name, const QJsonValue &body = QJsonValue::Undefined) const;

private:
    std::shared_ptr<const BackendConnection> m_connection;
};

} // namespace hl::backend
