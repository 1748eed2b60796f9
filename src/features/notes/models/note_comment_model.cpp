#include "features/notes/models/note_comment_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/row_values.h"

namespace hl {

namespace {

const QString record = QStringLiteral("note_comments");

} // namespace

NoteCommentModel NoteCommentModel::fromJson(const QJsonObject &row)
{
    return NoteCommentModel{
        .id = optionalRowText(row, QStringLiteral("id"), record),
        .noteId = requiredRowText(row, QStringLiteral("note_id"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
        .content = requiredRowText(row, QStringLiteral("content"), record),
        .createdAt = requiredRowDateTime(row, QStringLiteral("created_at"), record),
        .parentId = optionalRowText(row, QStringLiteral("parent_id"), record),
        .isAnonymous = rowFlag(row, QStringLiteral("is_anonymous"), record),
    };
}

QJsonObject NoteCommentModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("note_id"), noteId},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("parent_id"), nullableText(parentId)},
        {QStringLiteral("is_anonymous"), isAnonymous},
    };
}

} // namespace hl
