#include "realtime/phoenix_frame.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace hl::localbackend {

QByteArray PhoenixFrame::toText() const
{
    const QJsonObject frame{
        {QStringLiteral("topic"), topic},
        {QStringLiteral("event"), event},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("ref"), ref.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(ref)}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

std::optional<PhoenixFrame> PhoenixFrame::fromText(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("topic")).isString() ||
        !object.value(QStringLiteral("event")).isString())
        return std::nullopt;
    const QJsonValue ref = object.value(QStringLiteral("ref"));
    return PhoenixFrame{object.value(QStringLiteral("topic")).toString(),
                        object.value(QStringLiteral("event")).toString(),
                        object.value(QStringLiteral("payload")).toObject(),
                        ref.isDouble() ? QString::number(ref.toInteger()) : ref.toString()};
}

} // namespace hl::localbackend
