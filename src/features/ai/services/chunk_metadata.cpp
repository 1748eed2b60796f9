/*
 * Builds the JSON record that describes one piece of a document. generate writes in layers, where
 * a later value replaces an earlier one under the same key: the basic facts, then the caller's
 * entries, then what the text's leading time range yields. When there is such a range and the
 * caller gave an address, timestampUrl turns the start second into a link.
 */
#include "features/ai/services/chunk_metadata.h"

#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace hl {

namespace {

// Minutes of one or two digits and seconds of two; hours are not part of the form.
const QRegularExpression &timeRange()
{
    // Anchored at the start only, so the spoken text may follow the bracket.
    static const QRegularExpression pattern(
        QStringLiteral("^\\[(\\d{1,2}):(\\d{2})\\s*-\\s*(\\d{1,2}):(\\d{2})\\]"));
    return pattern;
}

// The seconds must be the group right after the minutes: groups 1 and 2 hold the start, 3 and 4
// the end. For "[1:05 - 2:10]" that gives 65 and 130, a duration of 65.
int secondsOf(const QRegularExpressionMatch &match, int minutesGroup)
{
    return match.captured(minutesGroup).toInt() * 60 + match.captured(minutesGroup + 1).toInt();
}

} // namespace

QJsonObject ChunkMetadata::generate(const QString &chunk, const QString &fileName, int chunkIndex,
                                    int totalChunks, const QJsonObject &fileMetadata, const QDateTime &now)
{
    QJsonObject metadata{
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("chunk_index"), chunkIndex},
        {QStringLiteral("total_chunks"), totalChunks},
        {QStringLiteral("created_at"), toIsoLocal(now)},
    };
    // insert() overwrites, so a caller's "file_name" or "created_at" replaces the one set above.
    for (auto it = fileMetadata.begin(); it != fileMetadata.end(); ++it)
        metadata.insert(it.key(), it.value());

    // Trimming keeps leading blank space from hiding the range.
    const QRegularExpressionMatch range = timeRange().match(chunk.trimmed());
    if (!range.hasMatch()) {
        metadata.insert(QStringLiteral("content_type"), QStringLiteral("document"));
        return metadata;
    }
    const int start = secondsOf(range, 1);
    const int end = secondsOf(range, 3);
    metadata.insert(QStringLiteral("start_time"), QString(range.captured(1) + u':' + range.captured(2)));
    metadata.insert(QStringLiteral("end_time"), QString(range.captured(3) + u':' + range.captured(4)));
    metadata.insert(QStringLiteral("start_seconds"), start);
    metadata.insert(QStringLiteral("end_seconds"), end);
    metadata.insert(QStringLiteral("duration_seconds"), end - start);
    const QJsonValue originalUrl = fileMetadata.value(QStringLiteral("original_url"));
    if (!originalUrl.isNull() && !originalUrl.isUndefined())
        metadata.insert(QStringLiteral("timestamp_url"),
                        timestampUrl(originalUrl.toVariant().toString(), start));
    metadata.insert(QStringLiteral("content_type"), QStringLiteral("youtube_transcript"));
    return metadata;
}

QString ChunkMetadata::timestampUrl(const QString &url, int seconds)
{
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        printWarning(QStringLiteral("URL 생성 오류: ") + parsed.errorString());
        return url;
    }
    const QString value = QString::number(seconds) + u's';
    QUrlQuery query(parsed);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    bool replaced = false;
    // The first "t" takes the new value where it stands and later ones are dropped: with 65
    // seconds, "t=5s&v=a&t=9s" becomes "t=65s&v=a". erase() returns the next item, so that branch
    // must not advance the iterator.
    for (auto it = items.begin(); it != items.end();) {
        if (it->first != u"t") {
            ++it;
        } else if (!replaced) {
            it->second = value;
            replaced = true;
            ++it;
        } else {
            it = items.erase(it);
        }
    }
    if (!replaced)
        items.append({QStringLiteral("t"), value});
    QUrlQuery rebuilt;
    rebuilt.setQueryItems(items);
    parsed.setQuery(rebuilt);
    return parsed.toString(QUrl::FullyEncoded);
}

} // namespace hl
