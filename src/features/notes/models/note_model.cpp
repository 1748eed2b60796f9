#include "features/notes/models/note_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QHashFunctions>

namespace hl {

NoteModel NoteModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("notes row"));
    return NoteModel{
        .id = reader.optionalText(u"id"),
        .title = reader.text(u"title"),
        .content = reader.list(u"content"),
        .creatorId = reader.text(u"creator_id"),
        .folderId = reader.optionalText(u"folder_id"),
        .isShared = reader.flag(u"is_shared"),
        .canFork = reader.flag(u"can_fork"),
        .createdAt = reader.dateTime(u"created_at"),
        .likesCount = reader.count(u"likes_count"),
    };
}

QJsonObject NoteModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("folder_id"), nullableJson(folderId)},
        {QStringLiteral("is_shared"), isShared},
        {QStringLiteral("can_fork"), canFork},
        {QStringLiteral("likes_count"), likesCount},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
    };
}

size_t qHash(const NoteModel &note, size_t seed)
{
    return ::qHash(note.id.value_or(QString()), seed) ^ ::qHash(note.likesCount, seed);
}

} // namespace hl
