#pragma once

#include "backend/client/owning_task_awaiter.h"
#include "backend/rest/rest_request.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

namespace hl::backend {

// A query that produces zero or one row: no row is std::nullopt, several rows are a 406 error with
// code PGRST116, as for single().
class MaybeSingleQuery
{
public:
    explicit MaybeSingleQuery(RestRequest request);

    QCoro::Task<std::optional<QJsonObject>> execute() const;
    OwningTaskAwaiter<std::optional<QJsonObject>> operator co_await() const
    {
        return OwningTaskAwaiter<std::optional<QJsonObject>>(execute());
    }

    const RestRequest &request() const { return m_request; }

private:
    RestRequest m_request;
};

} // namespace hl::backend
