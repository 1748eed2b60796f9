#pragma once

#include "features/notes/models/note_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `note_forks` row: a snapshot of a note, either a requester's proposed version or the shared
// note as it was when a merge request was made.
struct NoteForkModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    QString title;
    QJsonArray content;
    QString creatorId;
    // The note the snapshot was taken from; none once that note is gone.
    std::optional<QString> originalNoteId;
    std::optional<QString> folderId;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Reads a row; title, content (a list), creator_id and created_at are required, updated_at is
    // read when present. Throws AppException naming the column that does not fit.
    static NoteForkModel fromJson(const QJsonObject &row);
    // title, content, creator_id, original_note_id, folder_id, created_at, updated_at; never `id`.
    QJsonObject toJson() const;
    // The snapshot in the shape of a note: not shared, not forkable, no likes.
    NoteModel toNoteModel() const;
};

} // namespace hl
