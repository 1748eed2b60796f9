#include "features/ai/services/plain_list_text.h"

#include <QJsonObject>
#include <QLocale>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace hl {

namespace {

// Rows come from a jsonb column, which hands keys back shortest first, then in byte order; writing
// them in that order makes a note read the same whether it came from a row or was built here.
QStringList keysInStoredOrder(const QJsonObject &map)
{
    QStringList keys = map.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        if (ua.size() != ub.size())
            return ua.size() < ub.size();
        return ua < ub;
    });
    return keys;
}

// Whole numbers come from JSON integers (an image's width, a header level); the JSON reader keeps a
// whole "1.0" as an integer too.
QString numberText(const QJsonValue &number)
{
    if (number.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(number.toInteger());
    return QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString mapText(const QJsonObject &map)
{
    QStringList entries;
    for (const QString &key : keysInStoredOrder(map))
        entries.append(key + u": " + plainValueText(map.value(key)));
    return u'{' + entries.join(u", ") + u'}';
}

} // namespace

QString plainListText(const QJsonArray &list)
{
    QStringList items;
    for (const QJsonValue &item : list)
        items.append(plainValueText(item));
    return u'[' + items.join(u", ") + u']';
}

QString plainValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return plainListText(value.toArray());
    case QJsonValue::Object:
        return mapText(value.toObject());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    }
    return QStringLiteral("null");
}

} // namespace hl
