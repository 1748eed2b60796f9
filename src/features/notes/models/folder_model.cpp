/*
 * Maps a folder to and from its JSON row, one column per member. The id is read but not written,
 * so a folder passed through toJson() and back has none.
 */
#include "features/notes/models/folder_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

FolderModel FolderModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("folders row"));
    return FolderModel{
        .id = reader.optionalText(u"id"),
        .creatorId = reader.text(u"creator_id"),
        .folderName = reader.text(u"folder_name"),
        .createdAt = reader.dateTime(u"created_at"),
        .parentId = reader.optionalText(u"parent_id"),
    };
}

QJsonObject FolderModel::toJson() const
{
    // A top-level folder still writes the parent_id key, with null as its value.
    return QJsonObject{
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("parent_id"), nullableJson(parentId)},
    };
}

} // namespace hl
