/*
 * Turns typed values into filter text in two layers: filterText writes the bare form by type, and
 * treeValueText adds quotes where separators matter. inListText and arrayLiteral apply both to
 * their non-null elements. Lists and JSON scalars lead back into filterText, so nested values
 * follow the same rules.
 */
#include "backend/rest/filter_text.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QUuid>

namespace hl::backend {

namespace {

// The word null is caught in any letter case, because unquoted it could be read as the keyword.
// Dots and colons count too, so `1.5` is quoted in a tree.
bool needsQuotes(const QString &text)
{
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QChar c : text) {
        if (c.isSpace() || c == u',' || c == u'.' || c == u':' || c == u'(' || c == u')' || c == u'"' ||
            c == u'\\' || c == u'{' || c == u'}')
            return true;
    }
    return false;
}

// `a"b` becomes `"a\"b"`; the two extra characters reserved are the outer quotes.
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

QString jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A scalar goes back to filterText as a plain variant, so JSON null, true and numbers are
    // written like their Qt counterparts.
    return filterText(value.toVariant());
}

QString arrayLiteral(const QVariantList &values)
{
    QStringList parts;
    parts.reserve(values.size());
    // A null element is the bare word NULL, while the text "null" is quoted: `{NULL,"null"}`.
    for (const QVariant &value : values)
        parts.append(value.isNull() ? QStringLiteral("NULL") : treeValueText(filterText(value)));
    return u'{' + parts.join(u',') + u'}';
}

} // namespace

QString filterText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double; the default six digits would turn
        // 1234567.5 into 1.23457e+06.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithoutBraces);
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return arrayLiteral(value.toList());
    case QMetaType::QJsonObject:
        return jsonText(value.toJsonObject());
    case QMetaType::QJsonArray:
        return jsonText(value.toJsonArray());
    case QMetaType::QJsonValue:
        return jsonText(value.toJsonValue());
    default:
        return value.toString();
    }
}

QString treeValueText(const QString &text)
{
    return needsQuotes(text) ? quoted(text) : text;
}

QString inListText(const QVariantList &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const QVariant &value : values)
        parts.append(value.isNull() ? QStringLiteral("null") : treeValueText(filterText(value)));
    return u'(' + parts.join(u',') + u')';
}

} // namespace hl::backend
