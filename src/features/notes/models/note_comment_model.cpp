/*
 * Maps a note comment to and from its JSON row; the id is read but left out when writing.
 */
#include "features/notes/models/note_comment_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

NoteCommentModel NoteCommentModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("note_comments row"));
    // A missing parent_id gives an empty optional, which marks a top-level comment.
    return NoteCommentModel{
        .id = reader.optionalText(u"id"),
        .noteId = reader.text(u"note_id"),
        .creatorId = reader.text(u"creator_id"),
        .content = reader.text(u"content"),
        .createdAt = reader.dateTime(u"created_at"),
        .parentId = reader.optionalText(u"parent_id"),
        .isAnonymous = reader.flag(u"is_anonymous"),
    };
}

QJsonObject NoteCommentModel::toJson() const
{
    // An anonymous comment still carries its creator_id; anonymity is only the separate flag,
    // which whoever displays the comment has to honour.
    return QJsonObject{
        {QStringLiteral("note_id"), noteId},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
        {QStringLiteral("parent_id"), nullableJson(parentId)},
        {QStringLiteral("is_anonymous"), isAnonymous},
    };
}

} // namespace hl
