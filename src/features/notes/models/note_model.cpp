#include "features/notes/models/note_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/row_values.h"

#include <QHashFunctions>

namespace hl {

namespace {

const QString record = QStringLiteral("notes");

} // namespace

NoteModel NoteModel::fromJson(const QJsonObject &row)
{
    return NoteModel{
        .id = optionalRowText(row, QStringLiteral("id"), record),
        .title = requiredRowText(row, QStringLiteral("title"), record),
        .content = requiredRowList(row, QStringLiteral("content"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
        .folderId = optionalRowText(row, QStringLiteral("folder_id"), record),
        .isShared = rowFlag(row, QStringLiteral("is_shared"), record),
        .canFork = rowFlag(row, QStringLiteral("can_fork"), record),
        .createdAt = requiredRowDateTime(row, QStringLiteral("created_at"), record),
        .likesCount = rowCount(row, QStringLiteral("likes_count"), record),
    };
}

QJsonObject NoteModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("folder_id"), nullableText(folderId)},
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
