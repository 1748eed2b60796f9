#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `mentions` row: a user told that another user replied to their comment. Rows are only ever
// inserted, so a mention is known by its id.
struct MentionModel
{
    QString id;
    QString commentId;
    QString fromUserId;
    QString toUserId;
    QString boardId;
    QDateTime createdAt;
    bool isRead = false;
    bool isAnonymous = false;
    std::optional<QString> anonymousName;
    QString content;

    // Reads a row. The texts and `created_at` are required; the flags read as false and the alias as
    // none when missing or null. Throws AppException naming the column that does not fit.
    static MentionModel fromJson(const QJsonObject &row);
    // The row to insert: all ten columns, the time as local time with its offset.
    QJsonObject toJson() const;
};

} // namespace hl
