/*
 * Builds the single-column update that is limited to the user's own row, and the JSON value for an
 * optional id.
 */
#include "features/notes/repo/own_row_update.h"

#include "backend/supabase_client.h"

#include <QJsonObject>

namespace hl {

QCoro::Task<QJsonArray> updateOwnRowColumn(backend::SupabaseClient &client, QString table, QString id,
                                           QString column, QJsonValue value, QString userId)
{
    const QString idColumn = QStringLiteral("id");
    const QJsonObject values{{column, value}};
    backend::RestQuery query = client.from(table).update(values);
    query.eq(idColumn, id).eq(QStringLiteral("creator_id"), userId).select(idColumn);
    const QJsonArray rows = co_await query;
    co_return rows;
}

QJsonValue nullableIdValue(const std::optional<QString> &id)
{
    // None must be an explicit null: QJsonObject drops a key whose value is undefined, and the
    // update would then name no column.
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

} // namespace hl
