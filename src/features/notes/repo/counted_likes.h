#pragma once

#include "features/notes/models/note_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoroTask>

namespace hl {

// What list reads of `notes` select: every column and the number of the note's likes.
QString notesWithLikesColumns();
// The same without the content.
QString noteListWithLikesColumns();

// The embedded count of a row's likes; 0 when the row carries none.
QJsonValue countedLikes(const QJsonObject &row);
// A note read by a list: its `likes_count` is the embedded count (0 when the row carries none), not
// the stored column.
NoteModel noteWithCountedLikes(const QJsonObject &row);
QList<NoteModel> notesWithCountedLikes(const QJsonArray &rows);
// Rows read without their content: the notes come with an empty one, marked as not read.
QList<NoteModel> listedNotesWithCountedLikes(const QJsonArray &rows);
// The same on a worker thread: the parts of a long list are read while the ones before them are
// turned into notes, which for tens of thousands of rows would otherwise hold up the page.
QCoro::Task<QList<NoteModel>> listedNotesOffThread(QJsonArray rows);

} // namespace hl
