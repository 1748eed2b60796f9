#include "features/notes/models/folder_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/row_values.h"

namespace hl {

namespace {

const QString record = QStringLiteral("folders");

} // namespace

FolderModel FolderModel::fromJson(const QJsonObject &row)
{
    return FolderModel{
        .id = optionalRowText(row, QStringLiteral("id"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
        .folderName = requiredRowText(row, QStringLiteral("folder_name"), record),
        .createdAt = requiredRowDateTime(row, QStringLiteral("created_at"), record),
        .parentId = optionalRowText(row, QStringLiteral("parent_id"), record),
    };
}

QJsonObject FolderModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("parent_id"), nullableText(parentId)},
    };
}

} // namespace hl
