#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// Reading the columns of a backend row into a record. Each throws AppException naming the record and
// the column when the value does not fit; `record` is the table the row came from.

// A text that must be there.
QString requiredRowText(const QJsonObject &row, const QString &column, const QString &record);
// A text, or none when the column is missing or null.
std::optional<QString> optionalRowText(const QJsonObject &row, const QString &column, const QString &record);
// True or false; missing or null reads as false.
bool rowFlag(const QJsonObject &row, const QString &column, const QString &record);
// A whole number; missing or null reads as 0.
qint64 rowCount(const QJsonObject &row, const QString &column, const QString &record);
// An ISO-8601 text that must be there; a zone gives UTC.
QDateTime requiredRowDateTime(const QJsonObject &row, const QString &column, const QString &record);
// A JSON list that must be there.
QJsonArray requiredRowList(const QJsonObject &row, const QString &column, const QString &record);

// A text or none as a column value: none is null.
QJsonValue nullableText(const std::optional<QString> &text);

} // namespace hl
