#pragma once

#include "backend/client/owning_task_awaiter.h"
#include "backend/rest/rest_request.h"

#include <QJsonObject>

#include <QCoroTask>

namespace hl::backend {

// A query that must produce exactly one row; zero or several rows are a 406 error with code
// PGRST116 (and a write asked for one row is rolled back by the server in that case).
class SingleQuery
{
public:
    explicit SingleQuery(RestRequest request);

    QCoro::Task<QJsonObject> execute() const;
    OwningTaskAwaiter<QJsonObject> operator co_await() const
    {
        return OwningTaskAwaiter<QJsonObject>(execute());
    }

    const RestRequest &request() const { return m_request; }

private:
    RestRequest m_request;
};

} // namespace hl::backend
