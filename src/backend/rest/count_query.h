#pragma once

#include "backend/client/owning_task_awaiter.h"
#include "backend/rest/rest_request.h"

#include <QtGlobal>

#include <QCoroTask>

namespace hl::backend {

// The exact number of rows a query matches, read from the server's Content-Range; no rows travel.
class CountQuery
{
public:
    explicit CountQuery(RestRequest request);

    QCoro::Task<qint64> execute() const;
    OwningTaskAwaiter<qint64> operator co_await() const { return OwningTaskAwaiter<qint64>(execute()); }

    const RestRequest &request() const { return m_request; }

private:
    RestRequest m_request;
};

} // namespace hl::backend
