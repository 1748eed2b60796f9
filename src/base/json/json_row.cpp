#include "base/json/json_row.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"

#include <cmath>

namespace hl {

namespace {

bool isWhole(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isDouble() && std::trunc(number) == number;
}

} // namespace

JsonRow::JsonRow(QJsonObject row, QString record)
    : m_row(std::move(row))
    , m_record(std::move(record))
{
}

QString JsonRow::text(QStringView field) const
{
    const QJsonValue value = m_row.value(field);
    if (!value.isString())
        misfit(field, QStringLiteral("is missing or not a text."));
    return value.toString();
}

QString JsonRow::textOrEmpty(QStringView field) const
{
    return optionalText(field).value_or(QString());
}

std::optional<QString> JsonRow::optionalText(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        misfit(field, QStringLiteral("is not a text."));
    return value->toString();
}

bool JsonRow::flag(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return false;
    if (!value->isBool())
        misfit(field, QStringLiteral("is not true or false."));
    return value->toBool();
}

qint64 JsonRow::count(QStringView field) const
{
    return optionalInteger(field).value_or(0);
}

std::optional<qint64> JsonRow::optionalInteger(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return std::nullopt;
    if (!isWhole(*value))
        misfit(field, QStringLiteral("is not a whole number."));
    return value->toInteger();
}

QDateTime JsonRow::dateTime(QStringView field) const
{
    const QString value = text(field);
    const std::optional<QDateTime> parsed = tryParseIsoDateTime(value);
    if (!parsed)
        misfit(field, u"is not a date-time: " + value);
    return *parsed;
}

QJsonArray JsonRow::list(QStringView field) const
{
    const QJsonValue value = m_row.value(field);
    if (!value.isArray())
        misfit(field, QStringLiteral("is missing or not a list."));
    return value.toArray();
}

std::optional<QJsonArray> JsonRow::optionalList(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        misfit(field, QStringLiteral("is not a list."));
    return value->toArray();
}

std::optional<QJsonObject> JsonRow::optionalObject(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        misfit(field, QStringLiteral("is not a map."));
    return value->toObject();
}

QString JsonRow::id(QStringView field) const
{
    if (std::optional<QString> id = optionalId(field))
        return *std::move(id);
    misfit(field, QStringLiteral("is missing."));
}

std::optional<QString> JsonRow::optionalId(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (!value->isDouble())
        misfit(field, QStringLiteral("is not an id."));
    // Whole numbers read as integers, not "4.2e+01".
    const double number = value->toDouble();
    if (isWhole(*value) && std::abs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number);
}

void JsonRow::misfit(QStringView field, const QString &what) const
{
    throw AppException(u"The " + m_record + u"'s " + field.toString() + u' ' + what);
}

std::optional<QJsonValue> JsonRow::present(QStringView field) const
{
    const QJsonValue value = m_row.value(field);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonValue nullableJson(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue nullableJson(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace hl
