/*
 * Turns space search hits into plain text blocks: joined() formats hits in list order up to a
 * limit, format() lays out title, source and content, and sourceLine() words the source by the
 * content type in the hit's metadata. Missing fields fall back to placeholders or empty text, so
 * an incomplete hit still gives a block.
 */
#include "features/chat/services/space_hit_text.h"

#include <QJsonValue>
#include <QStringList>

namespace hl {

namespace {

// A missing or null key gives the fallback; any other value its text.
QString textOr(const QJsonObject &object, QStringView key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // Going through QVariant lets a number such as 12 come out as "12"; an empty string counts as
    // present and does not give the fallback.
    return value.toVariant().toString();
}

bool has(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

} // namespace

QString SpaceHitText::sourceLine(const QJsonObject &hit)
{
    const QJsonObject metadata = hit.value(u"metadata").toObject();
    const QString contentType = textOr(metadata, u"content_type", QString());
    if (contentType == u"youtube_transcript") {
        QString link;
        // A null timestamp_url counts as absent and falls back to original_url.
        if (has(metadata, u"timestamp_url"))
            link = textOr(metadata, u"timestamp_url", QString());
        else
            link = textOr(metadata, u"original_url", QString());
        // For example "🎬 T (by A, 13:50-14:43) - " followed by the link.
        return QStringLiteral("🎬 ") + textOr(metadata, u"title", QStringLiteral("제목 없음")) +
               QStringLiteral(" (by ") + textOr(metadata, u"author", QStringLiteral("작성자 없음")) +
               QStringLiteral(", ") + textOr(metadata, u"start_time", QString()) + u'-' +
               textOr(metadata, u"end_time", QString()) + QStringLiteral(") - ") + link;
    }
    if (contentType == u"document") {
        QString kind;
        if (has(metadata, u"file_type"))
            kind = textOr(metadata, u"file_type", QString());
        else
            kind = textOr(metadata, u"file_extension", QStringLiteral("문서"));
        return QStringLiteral("📄 ") + textOr(metadata, u"file_name", QStringLiteral("파일명 없음")) +
               QStringLiteral(" (") + kind + u')';
    }
    // Any other type, or a hit without metadata, ends here; space_title is read from the hit
    // itself.
    return QStringLiteral("📋 ") + textOr(hit, u"space_title", QString());
}

QString SpaceHitText::format(const QJsonObject &hit)
{
    const QJsonObject metadata = hit.value(u"metadata").toObject();
    const QString source = sourceLine(hit);
    // Without a title the source line fills both fields.
    return QStringLiteral("제목: ") + textOr(metadata, u"title", source) + QStringLiteral("\n출처: ") +
           source + QStringLiteral("\n내용:\n") + textOr(hit, u"content", QString()).trimmed() + u'\n';
}

QString SpaceHitText::joined(const QList<QJsonObject> &hits, qsizetype limit)
{
    QStringList parts;
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        parts.append(format(hits.at(i)));
    // Each block ends in a newline, so the separator leaves a blank line above "---"; directly
    // under text, Markdown would read it as a heading underline. A limit of zero or less gives an
    // empty string.
    return parts.join(QStringLiteral("\n---\n\n"));
}

} // namespace hl
