#pragma once

#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_query.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QNetworkAccessManager;

namespace hl::backend {

class RealtimeClient;

// Describes a live list, then starts it:
//   auto notes = StreamBuilder(realtime, network, "notes", {"id"})
//                    .eq("folder_id", folderId).order("created_at").limit(20).listen();
// At most one filter; order is descending unless asked otherwise. Values are encoded here, never
// pasted into filter text by callers.
class StreamBuilder
{
public:
    StreamBuilder(RealtimeClient &realtime, QNetworkAccessManager *network, const QString &table,
                  const QStringList &primaryKey);

    StreamBuilder &schema(const QString &schema);
    StreamBuilder &eq(const QString &column, const QVariant &value);
    StreamBuilder &neq(const QString &column, const QVariant &value);
    StreamBuilder &lt(const QString &column, const QVariant &value);
    StreamBuilder &lte(const QString &column, const QVariant &value);
    StreamBuilder &gt(const QString &column, const QVariant &value);
    StreamBuilder &gte(const QString &column, const QVariant &value);
    StreamBuilder &inFilter(const QString &column, const QVariantList &values);
    StreamBuilder &order(const QString &column, bool ascending = false);
    StreamBuilder &limit(int count);
    // Follows `feedTable` instead of the listed relation (which may then be a view): each change
    // there names a key in `keyColumn`, and the list's rows whose `rowColumn` holds it are read again.
    StreamBuilder &changesFrom(const QString &feedTable, const QString &keyColumn, const QString &rowColumn);

    const StreamQuery &query() const { return m_query; }
    // Starts the list: the first rows are read at once, changes follow.
    std::unique_ptr<RealtimeStream> listen() const;

private:
    StreamBuilder &setFilter(const QString &column, PostgresChangeFilter::Operator op,
                             const QStringList &values);

    QPointer<RealtimeClient> m_realtime;
    QPointer<QNetworkAccessManager> m_network;
    StreamQuery m_query;
};

} // namespace hl::backend
