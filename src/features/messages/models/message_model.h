#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `messages` row: a text one participant of a room sent to the other. Copies are made for one
// delivery of a room's list or for one send.
struct MessageModel
{
    // Made by the backend on insert; read, never written.
    std::optional<qint64> id;
    QString chatRoomId;
    QString senderId;
    QString content;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Throws AppException for a row whose room, sender or content is not a text, or whose id or
    // times cannot be read.
    static MessageModel fromJson(const QJsonObject &row);
    // The row to insert: room, sender, content and the two times (the local time with its offset,
    // null when absent); never the id.
    QJsonObject toJson() const;

    friend bool operator==(const MessageModel &, const MessageModel &) = default;
};

} // namespace hl
