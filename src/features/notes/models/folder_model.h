#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `folders` row.
struct FolderModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    QString creatorId;
    QString folderName;
    QDateTime createdAt;
    // None: the folder sits at the top of the tree.
    std::optional<QString> parentId;

    // Reads a row; creator_id, folder_name and created_at are required. Throws AppException naming the
    // column that does not fit.
    static FolderModel fromJson(const QJsonObject &row);
    // folder_name, creator_id, created_at and parent_id (null at the top); never `id`.
    QJsonObject toJson() const;
};

} // namespace hl
