#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `note_comments` row.
struct NoteCommentModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    QString noteId;
    QString creatorId;
    QString content;
    QDateTime createdAt;
    // None for a top-level comment, else the comment answered.
    std::optional<QString> parentId;
    bool isAnonymous = false;

    // Reads a row; note_id, creator_id, content and created_at are required, is_anonymous reads as
    // false when missing or null. Throws AppException naming the column that does not fit.
    static NoteCommentModel fromJson(const QJsonObject &row);
    // The six written columns; never `id`.
    QJsonObject toJson() const;
};

} // namespace hl
