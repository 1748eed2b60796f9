/*
 * Converts realtime frames between their JSON text and PhoenixMessage. An empty ref is written as
 * null and null is read back as empty, so the rest of the code needs just one notion of "no ref".
 * Text that is not a usable frame gives nullopt instead of a half-filled message.
 */
#include "backend/realtime/phoenix_message.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace hl::backend {

namespace {

QJsonValue nullable(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Refs are strings in every client we talk to, but a number is accepted so that a hand-written peer
// does not silently lose its replies.
QString refText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

} // namespace

QByteArray PhoenixMessage::toJson(bool withJoinRef) const
{
    QJsonObject frame{{QStringLiteral("topic"), topic},
                      {QStringLiteral("event"), event},
                      {QStringLiteral("payload"), payload},
                      {QStringLiteral("ref"), nullable(ref)}};
    // Without the flag the key is absent altogether; with it, an empty join ref is still written,
    // as null.
    if (withJoinRef)
        frame.insert(QStringLiteral("join_ref"), nullable(joinRef));
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

std::optional<PhoenixMessage> PhoenixMessage::fromJson(const QByteArray &frame)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue topic = object.value(QStringLiteral("topic"));
    const QJsonValue event = object.value(QStringLiteral("event"));
    // Topic and event are required because a frame cannot be routed without them; the remaining
    // fields are optional.
    if (!topic.isString() || !event.isString())
        return std::nullopt;
    PhoenixMessage message;
    message.topic = topic.toString();
    message.event = event.toString();
    // A missing payload, or one that is not an object, becomes an empty object.
    message.payload = object.value(QStringLiteral("payload")).toObject();
    message.ref = refText(object.value(QStringLiteral("ref")));
    message.joinRef = refText(object.value(QStringLiteral("join_ref")));
    return message;
}

} // namespace hl::backend
