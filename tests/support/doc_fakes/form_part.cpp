/*
 * Cuts a multipart body into its parts. parse() takes the boundary from the content type and
 * slices the body between delimiters; partOf() then separates each slice into headers and data at
 * the first blank line. The data stays raw bytes, so binary files come through unchanged.
 */
#include "support/doc_fakes/form_part.h"

#include <QRegularExpression>

namespace hl::test {

namespace {

QString headerParameter(const QByteArray &header, const QString &parameter)
{
    // The word boundary keeps a search for name from matching inside filename.
    const QRegularExpression pattern(u"\\b" + parameter + u"=\"([^\"]*)\"");
    return pattern.match(QString::fromUtf8(header)).captured(1);
}

FormPart partOf(const QByteArray &raw)
{
    FormPart part;
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    const QByteArray headers = raw.left(headerEnd);
    part.data = raw.mid(headerEnd + 4);
    for (const QByteArray &line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-disposition:")) {
            part.name = headerParameter(trimmed, QStringLiteral("name"));
            part.isFile = trimmed.contains("filename=");
            part.fileName = headerParameter(trimmed, QStringLiteral("filename"));
        } else if (trimmed.toLower().startsWith("content-type:")) {
            part.contentType = trimmed.mid(trimmed.indexOf(':') + 1).trimmed();
        }
    }
    return part;
}

} // namespace

QList<FormPart> FormPart::parse(const QByteArray &contentType, const QByteArray &body)
{
    // Accepts the boundary with or without quotes.
    const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QString boundary = boundaryPattern.match(QString::fromLatin1(contentType)).captured(1);
    if (boundary.isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary.toLatin1();
    QList<FormPart> parts;
    qsizetype start = body.indexOf(delimiter);
    while (start >= 0) {
        start += delimiter.size();
        // Two dashes right after a delimiter mark the end of the form.
        if (body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // part's data.
        const qsizetype end = body.indexOf(QByteArray("\r\n" + delimiter), start);
        if (end < 0)
            break;
        parts.append(partOf(body.mid(start, end - start)));
        // Skips that line break, leaving start on the next delimiter as the loop expects.
        start = end + 2;
    }
    return parts;
}

} // namespace hl::test
