/*
 * Checks and converts the fields of one JSON object. The required readers text() and list() test
 * the value themselves, so an absent field fails like a wrong kind; the optional ones go through
 * present(), which lets absent and null pass as none. The other readers build on these: dateTime()
 * on text(), count() on optionalInteger(), id() on optionalId(). A refused value ends in misfit(),
 * which throws.
 */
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

JsonRow::JsonRow(QJsonObject row, QString record) : m_row(std::move(row)), m_record(std::move(record))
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
    // Only a missing value falls back; a number or a list here still throws.
    return optionalText(field).value_or(QString());
}

std::optional<QString> JsonRow::optionalText(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field, &QJsonValue::isString, u"a text");
    return value ? std::optional(value->toString()) : std::nullopt;
}

bool JsonRow::flag(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field, &QJsonValue::isBool, u"true or false");
    // A number such as 1 throws instead of reading as true.
    return value && value->toBool();
}

qint64 JsonRow::count(QStringView field) const
{
    return optionalInteger(field).value_or(0);
}

std::optional<qint64> JsonRow::optionalInteger(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field, &isWhole, u"a whole number");
    return value ? std::optional(value->toInteger()) : std::nullopt;
}

QDateTime JsonRow::dateTime(QStringView field) const
{
    const QString value = text(field);
    // An empty or malformed text is reported with its value, so the message shows what arrived.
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
    const std::optional<QJsonValue> value = present(field, &QJsonValue::isArray, u"a list");
    return value ? std::optional(value->toArray()) : std::nullopt;
}

std::optional<QJsonObject> JsonRow::optionalObject(QStringView field) const
{
    const std::optional<QJsonValue> value = present(field, &QJsonValue::isObject, u"a map");
    return value ? std::optional(value->toObject()) : std::nullopt;
}

QString JsonRow::id(QStringView field) const
{
    if (std::optional<QString> id = optionalId(field))
        return *std::move(id);
    // misfit() does not return, so this path needs no return value.
    misfit(field, QStringLiteral("is missing."));
}

std::optional<QString> JsonRow::optionalId(QStringView field) const
{
    const auto isId = [](const QJsonValue &value) {
        return value.isString() || value.isDouble();
    };
    const std::optional<QJsonValue> value = present(field, isId, u"an id");
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    // Whole numbers read as integers, not "4.2e+01".
    const double number = value->toDouble();
    // Below 9.0e15 a double holds every whole number exactly and the cast stays in range. The
    // double overload keeps six significant digits, so 1234567 would become "1.23457e+06" and no
    // longer match its row.
    if (isWhole(*value) && std::abs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number);
}

void JsonRow::misfit(QStringView field, const QString &what) const
{
    // Gives, for example, "The notes row's title is missing or not a text."
    throw AppException(u"The " + m_record + u"'s " + field.toString() + u' ' + what);
}

std::optional<QJsonValue> JsonRow::present(QStringView field,
                                           const std::function<bool(const QJsonValue &)> &fits,
                                           QStringView kind) const
{
    const QJsonValue value = m_row.value(field);
    // Tested before `fits`, so a predicate sees neither an absent field nor null.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!fits(value))
        misfit(field, u"is not " + kind.toString() + u'.');
    return value;
}

QJsonValue nullableJson(const std::optional<QString> &value)
{
    // An explicit null keeps the field in the object it is inserted into; an undefined value would
    // remove it. An empty text stays a text.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue nullableJson(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace hl
