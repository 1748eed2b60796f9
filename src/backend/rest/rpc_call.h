#pragma once

#include "backend/client/owning_task_awaiter.h"
#include "backend/rest/rest_request.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl::backend {

class BackendConnection;

// A database function called with named arguments. The result is what the function returns: an
// array for set-returning functions, an object, a scalar, or null for void.
class RpcCall
{
public:
    RpcCall(std::shared_ptr<const BackendConnection> connection, const QString &function,
            const QJsonObject &args);

    QCoro::Task<QJsonValue> execute() const;
    OwningTaskAwaiter<QJsonValue> operator co_await() const
    {
        return OwningTaskAwaiter<QJsonValue>(execute());
    }

    const RestRequest &request() const { return m_request; }

private:
    RestRequest m_request;
};

} // namespace hl::backend
