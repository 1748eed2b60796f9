/*
 * Names the columns that note lists select and turns the rows they bring into notes whose like
 * count comes from the embedded count. The off-thread variant runs the same conversion on a
 * worker, so its result differs in nothing but where it is made.
 */
#include "features/notes/repo/counted_likes.h"

#include "base/io/off_thread.h"

#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace hl {

QString notesWithLikesColumns()
{
    return QStringLiteral("*, note_likes: note_likes (count)");
}

QString noteListWithLikesColumns()
{
    // Not the stored likes_count: the embedded count is the one a listed note shows.
    return QStringLiteral("id, title, creator_id, folder_id, is_shared, can_fork, created_at, updated_at, "
                          "note_likes: note_likes (count)");
}

QJsonValue countedLikes(const QJsonObject &row)
{
    // The count arrives as a list of one object, such as [{"count": 5}], which gives 5. A missing
    // or empty list yields undefined at each step instead of failing, and so ends as 0.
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

QList<NoteModel> listedNotesWithCountedLikes(const QJsonArray &rows)
{
    const QString contentColumn = QStringLiteral("content");
    QList<NoteModel> notes;
    notes.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        // NoteModel requires a content list, so an empty one stands in for the column that was not
        // selected; contentRead then marks it as not the stored text.
        row.insert(contentColumn, QJsonArray());
        NoteModel note = noteWithCountedLikes(row);
        note.contentRead = false;
        notes.append(std::move(note));
    }
    return notes;
}

QCoro::Task<QList<NoteModel>> listedNotesOffThread(QJsonArray rows)
{
    // The worker owns the rows, so they are also freed there.
    QCoro::Task<QList<NoteModel>> listing =
        runOffThread([rows = std::move(rows)] { return listedNotesWithCountedLikes(rows); });
    co_return co_await listing;
}

} // namespace hl
