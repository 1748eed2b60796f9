/*
 * Maps a merge request to and from its JSON row, reading through JsonRow and writing the same nine
 * columns back, so no member is lost on the way.
 */
#include "features/notes/models/merge_request_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

MergeRequestModel MergeRequestModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("merge_requests row"));
    // Only the original note may be missing. The status text is taken as it comes, with no check
    // against the known states, so code comparing it must cope with other values.
    return MergeRequestModel{
        .id = reader.text(u"id"),
        .originalNoteId = reader.optionalText(u"original_note_id"),
        .forkedNoteId = reader.text(u"forked_note_id"),
        .previousVersionNoteId = reader.text(u"previous_version_note_id"),
        .title = reader.text(u"title"),
        .description = reader.text(u"description"),
        .creatorId = reader.text(u"creator_id"),
        .status = reader.text(u"status"),
        .createdAt = reader.dateTime(u"created_at"),
    };
}

QJsonObject MergeRequestModel::toJson() const
{
    // Unlike the folder and comment rows, this one includes its id.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("original_note_id"), nullableJson(originalNoteId)},
        {QStringLiteral("previous_version_note_id"), previousVersionNoteId},
        {QStringLiteral("forked_note_id"), forkedNoteId},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
    };
}

} // namespace hl
