#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace hl {

// The metadata stored with each chunk of a space document: its place in the file, the caller's
// entries on top, and for transcript chunks (a text that starts with "[m:ss - m:ss]") the time range
// and a link that opens the video there. "content_type" is always decided here.
class ChunkMetadata
{
public:
    static QJsonObject generate(const QString &chunk, const QString &fileName, int chunkIndex,
                                int totalChunks, const QJsonObject &fileMetadata, const QDateTime &now);

    // `url` with its query parameter "t" set to "<seconds>s", other parameters kept in place; an
    // address that cannot be read is printed and given back unchanged.
    static QString timestampUrl(const QString &url, int seconds);
};

} // namespace hl
