#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One comment under a board post as the board reads it. A reply names the comment it answers in
// `parentId`. `creatorId` is none on someone else's anonymous comment; `isMine` marks the signed-in
// user's own.
struct CommentModel
{
    std::optional<QString> id;
    QString boardId;
    std::optional<QString> creatorId;
    bool isAnonymous = false;
    std::optional<QString> parentId;
    QString content;
    QDateTime createdAt;
    std::optional<QString> anonymousName;
    bool isMine = false;

    // Reads a row; "like_count" (a number) and "is_liked" (a flag) may come along and are checked but
    // not kept. Throws AppException naming the field that does not fit.
    static CommentModel fromJson(const QJsonObject &row);
    // The row to insert: no id, the time as local time with its offset.
    QJsonObject toJson() const;

    // The alias (or "익명") of an anonymous comment, else `userName`.
    QString authorLabel(const QString &userName) const;

    bool operator==(const CommentModel &) const = default;
};

} // namespace hl
