#include "features/notes/repo/counted_likes.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

QString notesWithLikesColumns()
{
    return QStringLiteral("*, note_likes: note_likes (count)");
}

NoteModel noteWithCountedLikes(const QJsonObject &row)
{
    QJsonObject counted = row;
    const QJsonValue first = row.value(QStringLiteral("note_likes")).toArray().first();
    const QJsonValue count = first.toObject().value(QStringLiteral("count"));
    counted.insert(QStringLiteral("likes_count"), count.isDouble() ? count : QJsonValue(0));
    return NoteModel::fromJson(counted);
}

QList<NoteModel> notesWithCountedLikes(const QJsonArray &rows)
{
    QList<NoteModel> notes;
    notes.reserve(rows.size());
    for (const QJsonValue &row : rows)
        notes.append(noteWithCountedLikes(row.toObject()));
    return notes;
}

} // namespace hl
