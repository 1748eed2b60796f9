/*
 * Converts socket frames between PhoenixFrame and the two wire layouts. fromText() parses the JSON
 * and passes it to fromObject() or fromArray() by version; toText() does the reverse, and
 * pushText() assembles a server push from text. An absent ref is an empty string in memory and
 * null on the wire.
 */
#include "realtime/phoenix_frame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace hl::localbackend {

namespace {

QJsonValue refValue(const QString &ref)
{
    return ref.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(ref);
}

// Refs are strings on the wire, but a client may send numbers.
QString refText(const QJsonValue &ref)
{
    return ref.isDouble() ? QString::number(ref.toInteger()) : ref.toString();
}

QByteArray jsonText(const QString &text)
{
    // Serialising a one-element array gets the escaping from Qt; dropping the brackets turns ["a"]
    // into "a", quotes included.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

std::optional<PhoenixFrame> fromObject(const QJsonObject &object)
{
    // Topic and event are required. A payload that is not an object becomes an empty one, and
    // missing refs become empty strings.
    if (!object.value(QStringLiteral("topic")).isString() ||
        !object.value(QStringLiteral("event")).isString())
        return std::nullopt;
    return PhoenixFrame{
        object.value(QStringLiteral("topic")).toString(), object.value(QStringLiteral("event")).toString(),
        object.value(QStringLiteral("payload")).toObject(), refText(object.value(QStringLiteral("ref"))),
        refText(object.value(QStringLiteral("join_ref")))};
}

std::optional<PhoenixFrame> fromArray(const QJsonArray &array)
{
    // The positions are join_ref, ref, topic, event, payload, whereas the struct starts with the
    // topic, hence the shuffled indexes.
    if (array.size() != 5 || !array.at(2).isString() || !array.at(3).isString())
        return std::nullopt;
    return PhoenixFrame{array.at(2).toString(), array.at(3).toString(), array.at(4).toObject(),
                        refText(array.at(1)), refText(array.at(0))};
}

} // namespace

QByteArray PhoenixFrame::toText(SerializerVersion version) const
{
    if (version == SerializerVersion::V2)
        return QJsonDocument(QJsonArray{refValue(joinRef), refValue(ref), topic, event, payload})
            .toJson(QJsonDocument::Compact);
    const QJsonObject frame{{QStringLiteral("topic"), topic},
                            {QStringLiteral("event"), event},
                            {QStringLiteral("payload"), payload},
                            {QStringLiteral("ref"), refValue(ref)}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

std::optional<PhoenixFrame> PhoenixFrame::fromText(const QByteArray &text, SerializerVersion version)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // The session's version decides, not the shape of the text: an array on a V1 session is
    // refused.
    if (version == SerializerVersion::V2)
        return document.isArray() ? fromArray(document.array()) : std::nullopt;
    return document.isObject() ? fromObject(document.object()) : std::nullopt;
}

QByteArray PhoenixFrame::pushText(SerializerVersion version, const QString &topic, const QString &event,
                                  const QByteArray &payloadJson)
{
    // payloadJson goes in verbatim, so it must already be valid JSON; topic and event are escaped
    // here.
    if (version == SerializerVersion::V2)
        return "[null,null," + jsonText(topic) + ',' + jsonText(event) + ',' + payloadJson + ']';
    return "{\"topic\":" + jsonText(topic) + ",\"event\":" + jsonText(event) + ",\"payload\":" + payloadJson +
           ",\"ref\":null}";
}

} // namespace hl::localbackend
