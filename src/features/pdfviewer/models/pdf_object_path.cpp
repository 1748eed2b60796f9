/*
 * Builds the storage path of a user's PDF and, the other way round, takes such a path out of a
 * public URL. Both work on text alone and look nothing up.
 */
#include "features/pdfviewer/models/pdf_object_path.h"

#include "base/text/stable_text_hash.h"

#include <QStringList>
#include <QUrl>

namespace hl {

namespace {

const QString bucketSegment = QStringLiteral("pdf-documents");

// The blank is the only white-space character a hosted project's storage takes in a name.
bool isKept(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'.' || u == u'-' || u == u' ';
}

QString safeName(const QString &fileName)
{
    QString safe;
    safe.reserve(fileName.size());
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        // One "_" per character, also for one written as a surrogate pair.
        if (fileName[i].isHighSurrogate() && i + 1 < fileName.size() && fileName[i + 1].isLowSurrogate())
            ++i;
        // After a surrogate pair, i stands on its low half, which isKept refuses, so the pair
        // gives one "_". "보고서 1.pdf" becomes "___ 1.pdf".
        safe.append(isKept(fileName[i]) ? fileName[i] : QChar(u'_'));
    }
    return safe;
}

} // namespace

QString pdfObjectPath(const QString &userId, const QString &fileName)
{
    return userId + u'/' + userId + u'_' + QString::number(stableTextHash(fileName), 16) + u'_' +
           safeName(fileName);
}

std::optional<QString> pdfObjectPathOfUrl(const QString &storageUrl)
{
    QStringList segments;
    // Splitting comes before decoding, so an encoded slash cannot add a segment while the bucket
    // is looked for. ".../pdf-documents/u1/my%20file.pdf" gives "u1/my file.pdf".
    for (const QString &encoded : QUrl(storageUrl).path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(encoded.toUtf8()));
    const qsizetype bucket = segments.indexOf(bucketSegment);
    if (bucket < 0 || bucket == segments.size() - 1)
        return std::nullopt;
    return segments.mid(bucket + 1).join(u'/');
}

} // namespace hl
