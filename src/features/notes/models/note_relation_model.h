#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `note_relations` row: a link from a note to a note, a canvas or a PDF document.
struct NoteRelationModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    // The note holding the link.
    QString sourceNoteId;
    // The linked note, canvas or PDF (one column for the three kinds).
    QString targetNoteId;
    QString creatorId;

    // Reads a row; the three ids besides `id` are required. Throws AppException naming the column that
    // does not fit.
    static NoteRelationModel fromJson(const QJsonObject &row);
    // source_note_id, target_note_id and creator_id.
    QJsonObject toJson() const;
};

} // namespace hl
