#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace hl::space_file_ids {

// The ids and object paths of a space's files. Times are milliseconds since the epoch. (An uploaded
// file's id, "<millis>_<nameHash>", is made by the document processor.)

// "user_<userId>_<millis>": the storage folder of a space its creator makes.
QString storageFolderId(const QString &userId, qint64 millis);
// "<storageId>/<fileId>": where an uploaded file's bytes are kept.
QString objectPath(const QString &storageId, const QString &fileId);
// "youtube_<videoId>_<millis>".
QString youtubeFileId(const QString &videoId, qint64 millis);
// "note_<noteId>_<millis>".
QString noteFileId(const QString &noteId, qint64 millis);
// The note id inside a note file's id; none for any other id.
std::optional<QString> noteIdOf(const QString &fileId);
// The kind of an uploaded file: the text after the last "." of its name, case kept; the whole name
// when it has no ".".
QString fileExtension(const QString &fileName);

} // namespace hl::space_file_ids
