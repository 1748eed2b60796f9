#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `llm_chats` row: an AI chat room.
struct LlmChatModel
{
    // Assigned by the backend on insert.
    std::optional<QString> id;
    QString userId;
    QString title;
    QDateTime createdAt;
    // The room is starred (kept).
    bool isSave = false;

    // "user_id", "title" and "created_at" must be texts; a null or absent "is_save" reads as false.
    // A row of another shape throws AppException naming the column.
    static LlmChatModel fromJson(const QJsonObject &row);
    // Every column but "id"; the time in local time with its offset.
    QJsonObject toJson() const;

    friend bool operator==(const LlmChatModel &, const LlmChatModel &) = default;
};

} // namespace hl
