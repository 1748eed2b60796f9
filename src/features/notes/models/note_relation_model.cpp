/*
 * Turns a link between two items into a backend row and back, with JsonRow doing the column checks
 * on the way in.
 */
#include "features/notes/models/note_relation_model.h"

#include "base/json/json_row.h"

namespace hl {

NoteRelationModel NoteRelationModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("note_relations row"));
    return NoteRelationModel{
        .id = reader.optionalText(u"id"),
        .sourceNoteId = reader.text(u"source_note_id"),
        .targetNoteId = reader.text(u"target_note_id"),
        .creatorId = reader.text(u"creator_id"),
    };
}

QJsonObject NoteRelationModel::toJson() const
{
    // The id is left out, so writing a relation that was read earlier does not send its old id
    // along.
    return QJsonObject{
        {QStringLiteral("source_note_id"), sourceNoteId},
        {QStringLiteral("target_note_id"), targetNoteId},
        {QStringLiteral("creator_id"), creatorId},
    };
}

} // namespace hl
