#pragma once

#include "backend/client/owning_task_awaiter.h"
#include "backend/rest/condition.h"
#include "backend/rest/count_query.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/rest/order_options.h"
#include "backend/rest/rest_request.h"
#include "backend/rest/single_query.h"

#include <QJsonArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QCoroTask>

namespace hl::backend {

// A read or write on one table, refined by filters and transforms, then awaited:
//   const QJsonArray rows = co_await client.from("notes").select("*, note_likes(count)")
//                               .eq("creator_id", id).order("created_at", {.ascending = false}).limit(10);
// Values are always encoded by the builder; never paste user text into a filter string.
class RestQuery
{
public:
    explicit RestQuery(RestRequest request);

    // Filters; several are ANDed.
    RestQuery &eq(const QString &column, const QVariant &value);
    RestQuery &neq(const QString &column, const QVariant &value);
    RestQuery &gt(const QString &column, const QVariant &value);
    RestQuery &gte(const QString &column, const QVariant &value);
    RestQuery &lt(const QString &column, const QVariant &value);
    RestQuery &lte(const QString &column, const QVariant &value);
    // Patterns use '%' and '_' (or '*'); see likeLiteral() for text meant literally.
    RestQuery &like(const QString &column, const QString &pattern);
    RestQuery &ilike(const QString &column, const QString &pattern);
    RestQuery &isFilter(const QString &column, const QVariant &value);
    RestQuery &inFilter(const QString &column, const QVariantList &values);
    RestQuery &contains(const QString &column, const QVariant &value);
    RestQuery &containedBy(const QString &column, const QVariant &value);
    RestQuery &overlaps(const QString &column, const QVariant &value);
    // Any typed condition or group; `notFilter` adds it negated.
    RestQuery &filter(const Condition &condition);
    RestQuery &notFilter(const Condition &condition);
    // One or-group (its members may be and-groups); several orFilter calls are ANDed.
    RestQuery &orFilter(const QList<Condition> &conditions, const QString &referencedTable = {});

    // After a write: return the written rows with these columns. On a read: the columns to read.
    RestQuery &select(const QString &columns = QStringLiteral("*"));
    RestQuery &order(const QString &column, const OrderOptions &options = {});
    RestQuery &limit(int count, const QString &referencedTable = {});
    // Rows from..to, both included, counted from 0.
    RestQuery &range(int from, int to, const QString &referencedTable = {});

    // Exactly one row, else a 406 error (code PGRST116).
    SingleQuery single() const;
    // Zero or one row; more than one is an error.
    MaybeSingleQuery maybeSingle() const;
    // Only the number of matching rows.
    CountQuery count() const;

    // The rows (empty for writes that return nothing).
    QCoro::Task<QJsonArray> execute() const;
    OwningTaskAwaiter<QJsonArray> operator co_await() const
    {
        return OwningTaskAwaiter<QJsonArray>(execute());
    }

    // The request as it will be sent; for logging-free inspection in tests.
    const RestRequest &request() const { return m_request; }

private:
    RestQuery &addFilter(const Condition &condition);
    static QString prefixed(const QString &referencedTable, const QString &key);

    RestRequest m_request;
};

} // namespace hl::backend
