#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace hl {

// One `notes` row; fork rows are read into the same shape (see NoteForkModel::toNoteModel).
//
// Two notes are equal when their ids (two missing ids included) and like counts are: the answer
// stream merges the results of several searches in a set, one entry per id and like count.
struct NoteModel
{
    // None until the row is inserted.
    std::optional<QString> id;
    QString title;
    // The note document: its delta operations, as stored in the row.
    QJsonArray content;
    // False for a note read by a list that leaves the text out: `content` is then empty and says
    // nothing about the stored one. Its text is read (NoteRepository::fetchNoteText) before anything
    // shows, searches or writes it; the repository refuses to write a note whose text was not read.
    bool contentRead = true;
    QString creatorId;
    // None: the note sits at the top of the folder tree.
    std::optional<QString> folderId;
    bool isShared = false;
    bool canFork = false;
    QDateTime createdAt;
    qint64 likesCount = 0;
    // The row's `updated_at` exactly as the backend gave it: the version of the title and text this
    // copy holds, which a save names so that it never replaces a newer text. Never written; none for
    // a note not read from its row.
    std::optional<QString> updatedAt;

    // Reads a row: title, content (a list), creator_id and created_at are required; the flags read as
    // false, likes_count as 0 and updated_at as none when missing or null. Throws AppException naming
    // the column that does not fit.
    static NoteModel fromJson(const QJsonObject &row);
    // The same for a row whose like count is `likesCount`, read by the same rule, rather than its
    // likes_count column: a count the backend embedded, say.
    static NoteModel fromJsonWithLikes(const QJsonObject &row, const QJsonValue &likesCount);
    // Throws just what fromJsonWithLikes(row, likesCount) would throw, without building the note:
    // for rows that must read as notes though few of them are kept.
    static void checkJsonWithLikes(const QJsonObject &row, const QJsonValue &likesCount);
    // The eight written columns; `id` is never written, `folder_id` is null for a top-level note.
    QJsonObject toJson() const;

    friend bool operator==(const NoteModel &a, const NoteModel &b)
    {
        return a.id == b.id && a.likesCount == b.likesCount;
    }
};

size_t qHash(const NoteModel &note, size_t seed = 0);

} // namespace hl
