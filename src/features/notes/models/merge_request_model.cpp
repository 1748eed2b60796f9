#include "features/notes/models/merge_request_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/row_values.h"

namespace hl {

namespace {

const QString record = QStringLiteral("merge_requests");

} // namespace

MergeRequestModel MergeRequestModel::fromJson(const QJsonObject &row)
{
    return MergeRequestModel{
        .id = requiredRowText(row, QStringLiteral("id"), record),
        .originalNoteId = optionalRowText(row, QStringLiteral("original_note_id"), record),
        .forkedNoteId = requiredRowText(row, QStringLiteral("forked_note_id"), record),
        .previousVersionNoteId = requiredRowText(row, QStringLiteral("previous_version_note_id"), record),
        .title = requiredRowText(row, QStringLiteral("title"), record),
        .description = requiredRowText(row, QStringLiteral("description"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
        .status = requiredRowText(row, QStringLiteral("status"), record),
        .createdAt = requiredRowDateTime(row, QStringLiteral("created_at"), record),
    };
}

QJsonObject MergeRequestModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("original_note_id"), nullableText(originalNoteId)},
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
