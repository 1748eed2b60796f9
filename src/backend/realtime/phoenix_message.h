#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::backend {

// One frame of the realtime socket in the JSON object framing (vsn 1.0.0). An empty ref or join ref
// travels as null.
struct PhoenixMessage
{
    QString topic;
    QString event;
    QJsonObject payload;
    QString ref;
    QString joinRef;

    // Frames the server sends carry no join_ref; clients may send one.
    QByteArray toJson(bool withJoinRef) const;
    static std::optional<PhoenixMessage> fromJson(const QByteArray &frame);
};

} // namespace hl::backend
