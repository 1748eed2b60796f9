/*
 * Turns bound values into the text PostgreSQL parses, one optional per parameter, with nullopt for
 * SQL NULL. encodeSqlParams calls encode for each value in order, so the entry at index 0 belongs
 * to $1. A single value of an unsupported type throws, and no list is returned.
 */
#include "db/sql_params.h"

#include "db/database_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

namespace hl::localbackend {

namespace {

std::optional<QByteArray> encode(const QVariant &value)
{
    // A QVariant holding a null QString or QByteArray is not itself null and passes on as a
    // string; SQL NULL takes an empty QVariant.
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    // The two kinds nearly every parameter is, read in place rather than converted through QVariant.
    case QMetaType::QByteArray:
        return *static_cast<const QByteArray *>(value.constData());
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->toUtf8();
    case QMetaType::Bool:
        return value.toBool() ? QByteArray("true") : QByteArray("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString().toUtf8();
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits bring any finite double back exactly: 0.1 goes out as
        // 0.10000000000000001.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QJsonObject:
        return QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact);
    case QMetaType::QJsonArray:
        return QJsonDocument(value.toJsonArray()).toJson(QJsonDocument::Compact);
    case QMetaType::QJsonDocument:
        return value.toJsonDocument().toJson(QJsonDocument::Compact);
    // QJsonDocument takes an object or array as its root, so the value is wrapped and the brackets
    // cut off: the string a becomes ["a"], then "a" with its quotes.
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        // JSON null becomes SQL NULL, not the JSON text null.
        if (json.isNull() || json.isUndefined())
            return std::nullopt;
        // A lone JSON value (string, number, bool) as the text PostgreSQL would read.
        return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithoutBraces).toUtf8();
    default:
        if (value.canConvert<QString>())
            return value.toString().toUtf8();
        throw DatabaseError(
            QStringLiteral("22023"),
            QStringLiteral("unsupported parameter type %1").arg(QString::fromLatin1(value.typeName())));
    }
}

} // namespace

EncodedSqlParams encodeSqlParams(const SqlParams &params)
{
    EncodedSqlParams encoded;
    encoded.reserve(params.size());
    for (const QVariant &value : params)
        encoded.push_back(encode(value));
    return encoded;
}

} // namespace hl::localbackend
