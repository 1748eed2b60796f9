#include "features/notes/repo/counted_likes.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

QString notesWithLikesColumns()
{
    return QStringLiteral("*, note_likes: note_likes (count)");
}

QJsonValue countedLikes(const QJsonObject &row)
{
    const QJsonValue first = row.value(QLatin1StringView("note_likes")).toArray().first();
    const QJsonValue count = first.toObject().value(QLatin1StringView("count"));
    return count.isDouble() ? count : QJsonValue(0);
}

NoteModel noteWithCountedLikes(const QJsonObject &row)
{
    return NoteModel::fromJsonWithLikes(row, countedLikes(row));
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
