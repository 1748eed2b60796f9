/*
 * Reads and checks single fields of a transcript answer. A missing or null key counts as absent
 * and passes; a value of another type throws the exception that wrongType builds. The text and
 * number readers return the value, while the require functions only check it, for keys whose value
 * the caller does not keep.
 */
#include "features/spaces/models/transcript_json_fields.h"

#include "base/error/app_exception.h"

#include <cmath>

namespace hl::transcript_json {

namespace {

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

AppException wrongType(const QString &key, const char *expected)
{
    return AppException(QStringLiteral("%1: %2 expected").arg(key, QLatin1String(expected)));
}

} // namespace

QString text(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return {};
    if (!value.isString())
        throw wrongType(key, "text");
    return value.toString();
}

double number(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return 0;
    if (!value.isDouble())
        throw wrongType(key, "number");
    return value.toDouble();
}

void requireInteger(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // JSON has a single number type, so an integer is a number without a fraction: 3.0 passes, 3.5
    // throws.
    if (!absent(value) && (!value.isDouble() || std::trunc(value.toDouble()) != value.toDouble()))
        throw wrongType(key, "integer");
}

void requireText(const QJsonObject &json, const QString &key)
{
    text(json, key);
}

void requireNumber(const QJsonObject &json, const QString &key)
{
    number(json, key);
}

} // namespace hl::transcript_json
