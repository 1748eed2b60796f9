#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Sets one column of the row `id` of `table`, only where `creator_id` is the user; the rows changed, as
// their ids: none when the row is another user's or already gone, which the database does not report
// as an error. Backend errors are thrown.
QCoro::Task<QJsonArray> updateOwnRowColumn(backend::SupabaseClient &client, QString table, QString id,
                                           QString column, QJsonValue value, QString userId);

// A nullable reference column's value: none is SQL null.
QJsonValue nullableIdValue(const std::optional<QString> &id);

} // namespace hl
