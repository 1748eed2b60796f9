#include "features/notes/models/note_relation_model.h"

#include "features/notes/models/row_values.h"

namespace hl {

namespace {

const QString record = QStringLiteral("note_relations");

} // namespace

NoteRelationModel NoteRelationModel::fromJson(const QJsonObject &row)
{
    return NoteRelationModel{
        .id = optionalRowText(row, QStringLiteral("id"), record),
        .sourceNoteId = requiredRowText(row, QStringLiteral("source_note_id"), record),
        .targetNoteId = requiredRowText(row, QStringLiteral("target_note_id"), record),
        .creatorId = requiredRowText(row, QStringLiteral("creator_id"), record),
    };
}

QJsonObject NoteRelationModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("source_note_id"), sourceNoteId},
        {QStringLiteral("target_note_id"), targetNoteId},
        {QStringLiteral("creator_id"), creatorId},
    };
}

} // namespace hl
