/*
 * Joins the parts of file ids and storage paths with fixed separators, and takes the note id back
 * out of a note file's id.
 */
#include "features/spaces/models/space_file_ids.h"

namespace hl::space_file_ids {

namespace {

const QString notePrefix = QStringLiteral("note_");

} // namespace

QString storageFolderId(const QString &userId, qint64 millis)
{
    return QStringLiteral("user_") + userId + u'_' + QString::number(millis);
}

QString objectPath(const QString &storageId, const QString &fileId)
{
    return storageId + u'/' + fileId;
}

QString youtubeFileId(const QString &videoId, qint64 millis)
{
    return QStringLiteral("youtube_") + videoId + u'_' + QString::number(millis);
}

QString noteFileId(const QString &noteId, qint64 millis)
{
    return notePrefix + noteId + u'_' + QString::number(millis);
}

// Cuts between the prefix and the last "_", so the note id may itself hold one: "note_a_b_1700"
// gives "a_b".
std::optional<QString> noteIdOf(const QString &fileId)
{
    if (!fileId.startsWith(notePrefix))
        return std::nullopt;
    const qsizetype stamp = fileId.lastIndexOf(u'_');
    // The prefix has 5 characters. In "note_1700" the last "_" is at 4 and in "note__1700" at 5:
    // neither leaves a note id between them.
    if (stamp <= notePrefix.size())
        return std::nullopt;
    bool isNumber = false;
    fileId.mid(stamp + 1).toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return fileId.mid(notePrefix.size(), stamp - notePrefix.size());
}

QString fileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

} // namespace hl::space_file_ids
