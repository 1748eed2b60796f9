#pragma once

#include "backend/realtime/postgres_change_event.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hl::backend {

// A row change as a realtime binding's callback sees it. Values that the server sent in their
// text form (booleans as t/f, numbers and arrays as text, a space in timestamps) are converted by
// the column types, so rows compare equal to the same rows read over REST.
struct PostgresChangePayload
{
    QString schema;
    QString table;
    QString commitTimestamp;
    PostgresChangeEvent eventType = PostgresChangeEvent::Insert;
    QJsonObject newRecord; // empty for DELETE
    QJsonObject oldRecord; // the primary key (or the whole row) for UPDATE and DELETE
    QJsonArray columns;    // [{name, type}]
    QJsonValue errors;     // null, or a list of texts

    static std::optional<PostgresChangePayload> fromData(const QJsonObject &data);
    static QJsonValue convertCell(const QString &type, const QJsonValue &value);
};

} // namespace hl::backend
