#pragma once

#include <QJsonObject>
#include <QString>

namespace hl::transcript_json {

// A field of a transcript answer: its value, or the empty value when the key is missing or null.
// A present value of another type throws AppException("<key>: <expected type> expected").
QString text(const QJsonObject &json, const QString &key);
double number(const QJsonObject &json, const QString &key);
void requireInteger(const QJsonObject &json, const QString &key);
void requireText(const QJsonObject &json, const QString &key);
void requireNumber(const QJsonObject &json, const QString &key);

} // namespace hl::transcript_json
