#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::localbackend {

// A realtime socket frame in the JSON object framing (vsn 1.0.0). What the server sends never
// carries join_ref; pushes of its own have a null ref.
struct PhoenixFrame
{
    QString topic;
    QString event;
    QJsonObject payload;
    QString ref;

    QByteArray toText() const;
    static std::optional<PhoenixFrame> fromText(const QByteArray &text);
};

} // namespace hl::localbackend
