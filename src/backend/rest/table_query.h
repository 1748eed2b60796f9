#pragma once

#include "backend/rest/rest_query.h"
#include "backend/rest/upsert_options.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QPointer>
#include <QStringList>

#include <memory>

namespace hl::backend {

class BackendConnection;
class RealtimeClient;
class StreamBuilder;

// What `from(table)` gives: choose the operation, then refine it as a RestQuery. Writes return no
// rows unless `.select()` follows them.
class TableQuery
{
public:
    // `realtime` serves stream(); without it a stream cannot be asked for.
    TableQuery(std::shared_ptr<const BackendConnection> connection, const QString &table,
               RealtimeClient *realtime = nullptr);

    RestQuery select(const QString &columns = QStringLiteral("*")) const;
    RestQuery insert(const QJsonObject &row) const;
    // Several rows in one statement; keys missing from a row take the column default.
    RestQuery insert(const QJsonArray &rows) const;
    RestQuery update(const QJsonObject &values) const;
    RestQuery upsert(const QJsonObject &row, const UpsertOptions &options = {}) const;
    RestQuery upsert(const QJsonArray &rows, const UpsertOptions &options = {}) const;
    RestQuery deleteRows() const;
    // A live list of the table's rows, kept current by realtime changes.
    StreamBuilder stream(const QStringList &primaryKey) const;

private:
    RestRequest request(const QByteArray &verb) const;
    RestRequest writeRows(const QJsonArray &rows) const;

    std::shared_ptr<const BackendConnection> m_connection;
    QString m_table;
    QByteArray m_path;
    QPointer<RealtimeClient> m_realtime;
};

} // namespace hl::backend
