/*
 * Reads single columns of a backend row into typed values and turns each value that does not fit
 * into an AppException. Each reader looks the column up once and tests its JSON type. The required
 * ones refuse a missing column, while the optional ones let it read as none, false or 0.
 */
#include "features/notes/models/row_values.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"

#include <QJsonValue>

#include <cmath>

namespace hl {

namespace {

// Never returns, which is why the readers can go on to use the value right after their check
// without an else branch.
[[noreturn]] void misfit(const QString &record, const QString &column, const QString &what)
{
    throw AppException(u"The " + record + u" row's " + column + u' ' + what);
}

// A column left out of the row is undefined and an SQL null arrives as JSON null; both count as no
// value.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString requiredRowText(const QJsonObject &row, const QString &column, const QString &record)
{
    const QJsonValue value = row.value(column);
    if (!value.isString())
        misfit(record, column, QStringLiteral("is missing or not a text."));
    return value.toString();
}

std::optional<QString> optionalRowText(const QJsonObject &row, const QString &column, const QString &record)
{
    const QJsonValue value = row.value(column);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        misfit(record, column, QStringLiteral("is not a text."));
    return value.toString();
}

bool rowFlag(const QJsonObject &row, const QString &column, const QString &record)
{
    const QJsonValue value = row.value(column);
    if (absent(value))
        return false;
    if (!value.isBool())
        misfit(record, column, QStringLiteral("is not true or false."));
    return value.toBool();
}

qint64 rowCount(const QJsonObject &row, const QString &column, const QString &record)
{
    const QJsonValue value = row.value(column);
    if (absent(value))
        return 0;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number)
        misfit(record, column, QStringLiteral("is not a whole number."));
    // Taken from the JSON value rather than from `number`, since a double cannot hold every whole
    // number above 2^53.
    return value.toInteger();
}

QDateTime requiredRowDateTime(const QJsonObject &row, const QString &column, const QString &record)
{
    const QString text = requiredRowText(row, column, record);
    const std::optional<QDateTime> parsed = tryParseIsoDateTime(text);
    if (!parsed)
        misfit(record, column, u"is not a date-time: " + text);
    return *parsed;
}

QJsonArray requiredRowList(const QJsonObject &row, const QString &column, const QString &record)
{
    const QJsonValue value = row.value(column);
    if (!value.isArray())
        misfit(record, column, QStringLiteral("is missing or not a list."));
    return value.toArray();
}

QJsonValue nullableText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace hl
