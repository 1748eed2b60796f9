#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::ai {

// Readers of one column of a chat row; a value of the wrong kind throws AppException naming it.
QString requiredText(const QJsonObject &row, const QString &column);
// A text, or a number as its decimal text.
QString idText(const QJsonObject &row, const QString &column);
std::optional<QString> optionalIdText(const QJsonObject &row, const QString &column);
QDateTime requiredDateTime(const QJsonObject &row, const QString &column);
// A copy of the list; none when the column is null or absent.
std::optional<QJsonArray> optionalList(const QJsonObject &row, const QString &column);

} // namespace hl::ai
