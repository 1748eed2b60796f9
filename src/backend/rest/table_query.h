#pragma once

#include "backend/rest/rest_query.h"
#include "backend/rest/upsert_options.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace hl::backend {

class BackendConnection;

// What `from(table)` gives: choose the operation, then refine it as a RestQuery. Writes return no
// rows unless `.select()` follows them.
class TableQuery
{
public:
    TableQuery(std::shared_ptr<const BackendConnection> connection, const QString &table);

    RestQuery select(const QString &columns = QStringLiteral("*")) const;
    RestQuery insert(const QJsonObject &row) const;
    // Several rows in one statement; keys missing from a row take the column default.
    RestQuery insert(const QJsonArray &rows) const;
    RestQuery update(const QJsonObject &values) const;
    RestQuery upsert(const QJsonObject &row, const UpsertOptions &options = {}) const;
    RestQuery upsert(const QJsonArray &rows, const UpsertOptions &options = {}) const;
    RestQuery deleteRows() const;

private:
    RestRequest request(const QByteArray &verb) const;
    RestRequest writeRows(const QJsonArray &rows) const;

    std::shared_ptr<const BackendConnection> m_connection;
    QByteArray m_path;
};

} // namespace hl::backend
