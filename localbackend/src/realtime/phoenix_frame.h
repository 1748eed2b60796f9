#pragma once

#include "realtime/serializer_version.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::localbackend {

// A realtime socket frame. The object layout (1.0.0) carries no join_ref; the array layout (2.0.0)
// does. Pushes of the server's own have a null ref.
struct PhoenixFrame
{
    QString topic;
    QString event;
    QJsonObject payload;
    QString ref;
    QString joinRef;

    QByteArray toText(SerializerVersion version) const;
    static std::optional<PhoenixFrame> fromText(const QByteArray &text, SerializerVersion version);

    // A server push whose payload is already JSON text, so a change is serialised once for all of
    // its receivers.
    static QByteArray pushText(SerializerVersion version, const QString &topic, const QString &event,
                               const QByteArray &payloadJson);
};

} // namespace hl::localbackend
