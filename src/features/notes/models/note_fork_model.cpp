#include "features/notes/models/note_fork_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/row_values.h"

namespace hl {

namespace {

const QString record = QStringLiteral("note_forks");

} // namespace

NoteForkModel NoteForkModel::fromJson(const QJsonObject &row)
{
    const QJsonValue updated = row.value(QStringLiteral("updated_at"));
    return NoteForkModel{
        .id = optionalRowText(row, QStringLiteral("id"), record),
        .title = requiredRowText(row, QStringLiteral("title"), record),
        .content = requiredRowList(row, QStringLiteral("content"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
        .originalNoteId = optionalRowText(row, QStringLiteral("original_note_id"), record),
        .folderId = optionalRowText(row, QStringLiteral("folder_id"), record),
        .createdAt = requiredRowDateTime(row, QStringLiteral("created_at"), record),
        .updatedAt =
            updated.isString() ? requiredRowDateTime(row, QStringLiteral("updated_at"), record) : QDateTime(),
    };
}

QJsonObject NoteForkModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("original_note_id"), nullableText(originalNoteId)},
        {QStringLiteral("folder_id"), nullableText(folderId)},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("updated_at"), toIsoString(updatedAt)},
    };
}

NoteModel NoteForkModel::toNoteModel() const
{
    return NoteModel{
        .id = id,
        .title = title,
        .content = content,
        .creatorId = creatorId,
        .folderId = folderId,
        .isShared = false,
        .canFork = false,
        .createdAt = createdAt,
        .likesCount = 0,
    };
}

} // namespace hl
