#pragma once

#include "features/notes/models/note_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QtGlobal>

namespace hl {

// A note named as a source of an AI answer.
struct NoteReference
{
    QString id;
    QString title;
    QJsonArray content;
    QString creatorId;
    QDateTime createdAt;
    qint64 likesCount = 0;

    // The note's id, title, content, creator, creation time and like count. Throws AppException for a
    // note without id (one that was never stored).
    static NoteReference fromNoteModel(const NoteModel &note);
};

} // namespace hl
