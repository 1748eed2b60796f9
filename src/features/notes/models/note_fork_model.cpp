/*
 * Maps a note snapshot to and from its JSON row, and recasts it as a NoteModel for code that works
 * on notes. The id is read but not written.
 */
#include "features/notes/models/note_fork_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

NoteForkModel NoteForkModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("note_forks row"));
    // Looked up in the raw row because the column may be absent: a missing, null or non-string
    // value gives an invalid QDateTime, while a string goes through the reader like created_at.
    const QJsonValue updated = row.value(QStringLiteral("updated_at"));
    return NoteForkModel{
        .id = reader.optionalText(u"id"),
        .title = reader.text(u"title"),
        .content = reader.list(u"content"),
        .creatorId = reader.text(u"creator_id"),
        .originalNoteId = reader.optionalText(u"original_note_id"),
        .folderId = reader.optionalText(u"folder_id"),
        .createdAt = reader.dateTime(u"created_at"),
        .updatedAt = updated.isString() ? reader.dateTime(u"updated_at") : QDateTime(),
    };
}

QJsonObject NoteForkModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("original_note_id"), nullableJson(originalNoteId)},
        {QStringLiteral("folder_id"), nullableJson(folderId)},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("updated_at"), toIsoString(updatedAt)},
    };
}

NoteModel NoteForkModel::toNoteModel() const
{
    // The id is that of the snapshot's own row, not of the note it was taken from. originalNoteId
    // and updatedAt are not carried over.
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
