#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `merge_requests` row: a proposed change to a shared note, waiting for its creator.
struct MergeRequestModel
{
    QString id;
    // The shared note the request is for; none once that note is gone.
    std::optional<QString> originalNoteId;
    // The `note_forks` row holding the proposed version.
    QString forkedNoteId;
    // The `note_forks` row holding the shared note as it was when the request was made.
    QString previousVersionNoteId;
    QString title;
    QString description;
    // The requester.
    QString creatorId;
    // "open", "merged" or "rejected".
    QString status;
    QDateTime createdAt;

    // Reads a row; everything but original_note_id is required. Throws AppException naming the column
    // that does not fit.
    static MergeRequestModel fromJson(const QJsonObject &row);
    // All nine columns, `id` included.
    QJsonObject toJson() const;

    friend bool operator==(const MergeRequestModel &, const MergeRequestModel &) = default;
};

} // namespace hl
