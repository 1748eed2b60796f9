/*
 * Prints a JSON value by recursion: textForm picks the form by type, and the list and map forms
 * call it again for each value they hold. Texts are neither quoted nor escaped, so the output
 * cannot be parsed back: the text "1" and the number 1 print alike.
 */
#include "document/text_form.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace hl::document {

namespace {

// Whole numbers print as integers up to the range where a double still counts as one exactly.
constexpr double kLargestPlainInteger = 1e21;

QString numberForm(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 3.0 prints as "3" and 1e20 with all its 21 digits. 0.5 and 1e21 fall through to the shortest
    // form that reads back as the same double.
    if (number == std::trunc(number) && std::fabs(number) < kLargestPlainInteger) {
        // Negative zero also equals 0 and is caught here; the fixed format would print it as "-0".
        if (number == 0)
            return QStringLiteral("0");
        return QString::number(number, 'f', 0);
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString listForm(const QJsonArray &list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QJsonValue &element : list)
        parts.append(textForm(element));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString mapForm(const QJsonObject &map)
{
    static const QStringList leadingKeys{QStringLiteral("insert"), QStringLiteral("attributes")};
    QStringList parts;
    parts.reserve(map.size());
    const auto entry = [&](const QString &key) -> QString {
        return key + QStringLiteral(": ") + textForm(map.value(key));
    };
    for (const QString &key : leadingKeys) {
        if (map.contains(key))
            parts.append(entry(key));
    }
    // The object iterates in key order, which alone would put "attributes" before "insert", so
    // both are printed above and skipped here. An insert "a" in bold gives "{insert: a,
    // attributes: {bold: true}}". The rule holds for maps at any depth.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!leadingKeys.contains(it.key()))
            parts.append(entry(it.key()));
    }
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

} // namespace

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberForm(value.toDouble());
    case QJsonValue::Array:
        return listForm(value.toArray());
    case QJsonValue::Object:
        return mapForm(value.toObject());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace hl::document
