/*
 * Reads single columns of a JSON row, checking the kind before converting, since Qt's own
 * conversions would quietly give empty values. idText() and requiredDateTime() build on the two
 * text readers, and errors of kind share the wording of wrongKind().
 */
#include "features/ai/models/row_reading.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"

#include <QJsonValue>

#include <cmath>

namespace hl::ai {

namespace {

AppException wrongKind(const QString &column, const QString &expected)
{
    return AppException(QStringLiteral("The column \"%1\" is not %2.").arg(column, expected));
}

} // namespace

QString requiredText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    // An absent or null column fails here too, as neither is a string.
    if (!value.isString())
        throw wrongKind(column, QStringLiteral("a text"));
    return value.toString();
}

QString idText(const QJsonObject &row, const QString &column)
{
    // An empty text counts as an id. The throw below is for an absent or null column; a boolean,
    // list or object has already thrown inside optionalIdText().
    if (const std::optional<QString> id = optionalIdText(row, column))
        return *id;
    throw wrongKind(column, QStringLiteral("an id"));
}

std::optional<QString> optionalIdText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // 42.0 equals its truncation and gives "42"; 1.5 does not and gives "1.5". The bound stays
        // below 2^53, about 9.007e15, up to which a double holds each integer exactly.
        const double number = value.toDouble();
        // Identity columns arrive as JSON numbers; whole ones read as integers, not "4.2e+01".
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw wrongKind(column, QStringLiteral("an id"));
}

QDateTime requiredDateTime(const QJsonObject &row, const QString &column)
{
    // A column that is no text throws inside requiredText(), so the message below is for a text
    // that does not parse.
    const std::optional<QDateTime> time = tryParseIsoDateTime(requiredText(row, column));
    if (!time)
        throw wrongKind(column, QStringLiteral("an ISO-8601 date-time"));
    return *time;
}

std::optional<QJsonArray> optionalList(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        throw wrongKind(column, QStringLiteral("a list"));
    return value.toArray();
}

} // namespace hl::ai
