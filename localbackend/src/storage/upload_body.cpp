/*
 * Reads an upload's bytes, content type and cache control out of a request. from() chooses by
 * Content-Type: a multipart form is cut up by formParts() and its fields sorted by fromForm(),
 * while any other body is taken whole. Both ways pass the cache value through cacheControlText()
 * and fall back to a default content type.
 */
#include "storage/upload_body.h"

#include "http/http_request.h"
#include "storage/storage_error.h"

#include <QList>

namespace hl::localbackend {

namespace {

const QString defaultContentType = QStringLiteral("application/octet-stream");

// "3600" or "max-age=3600" -> "max-age=3600"
QString cacheControlText(const QByteArray &given)
{
    const QString text = QString::fromUtf8(given).trimmed();
    // Callers fill in "3600" for a value that was not sent, so this case is a blank one, such as
    // an empty cacheControl field.
    if (text.isEmpty())
        return QStringLiteral("no-cache");
    // Text that is not a whole number, like "public, max-age=60", is kept as it stands.
    bool number = false;
    text.toLongLong(&number);
    return number ? QStringLiteral("max-age=") + text : text;
}

// The name must be given in lower case, since the header's side is lowered before comparing; the
// value keeps its case and loses one pair of quotes. Asking form-data; name="file";
// filename="a.png" for name gives file. A parameter that is absent gives an empty result.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    for (QByteArray part : header.split(';')) {
        part = part.trimmed();
        if (!part.toLower().startsWith(QByteArray(name + '=')))
            continue;
        QByteArray value = part.mid(name.size() + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

struct FormPart
{
    QByteArray disposition;
    QByteArray contentType;
    QByteArray content;
};

// At the top of each round, at points to a delimiter. With boundary X and the body --X\r\nA:
// b\r\n\r\nhi\r\n--X--, at moves from 0 to 5, headEnd is 9 and next is 15, so the content is the 2
// bytes from 13, "hi". Then at becomes 17, and the "--" at 20 ends the list.
QList<FormPart> formParts(const QByteArray &body, const QByteArray &boundary)
{
    const QByteArray delimiter = "--" + boundary;
    const QByteArray partEnd = "\r\n" + delimiter;
    QList<FormPart> parts;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        throw StorageError::invalidRequest(QStringLiteral("The multipart body has no parts"));
    for (;;) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            throw StorageError::invalidRequest(QStringLiteral("The multipart body is malformed"));
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf(partEnd, at);
        // A blank line found beyond the next delimiter belongs to a later part, so this part has
        // no end to its headers.
        if (headEnd < 0 || next < 0 || headEnd > next)
            throw StorageError::invalidRequest(QStringLiteral("The multipart body is malformed"));
        FormPart part;
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray key = line.left(colon).trimmed().toLower();
            if (key == "content-disposition")
                part.disposition = line.mid(colon + 1).trimmed();
            else if (key == "content-type")
                part.contentType = line.mid(colon + 1).trimmed();
        }
        part.content = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skips only the line break, leaving at on the delimiter for the next round.
        at = next + 2;
    }
}

UploadBody fromForm(const QByteArray &body, const QByteArray &boundary)
{
    UploadBody upload;
    QByteArray cacheControl = "3600";
    bool haveFile = false;
    for (const FormPart &part : formParts(body, boundary)) {
        const QByteArray name = headerParameter(part.disposition, "name");
        // A part without a field name also counts as the file. Only the first file is kept.
        const bool isFile = part.disposition.contains("filename=") || name.isEmpty();
        if (isFile && !haveFile) {
            haveFile = true;
            upload.bytes = part.content;
            // A filled contentType field wins over the file part's own header in either order:
            // sent earlier it is kept here, sent later it overwrites.
            if (upload.contentType.isEmpty())
                upload.contentType = QString::fromUtf8(part.contentType);
        } else if (name == "cacheControl") {
            cacheControl = part.content;
        } else if (name == "contentType") {
            upload.contentType = QString::fromUtf8(part.content).trimmed();
        }
    }
    if (!haveFile)
        throw StorageError::invalidRequest(QStringLiteral("The form holds no file"));
    upload.cacheControl = cacheControlText(cacheControl);
    return upload;
}

} // namespace

UploadBody UploadBody::from(const HttpRequest &request)
{
    const QByteArray contentType = request.header("content-type");
    UploadBody upload;
    if (contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        const QByteArray boundary = headerParameter(contentType, "boundary");
        if (boundary.isEmpty())
            throw StorageError::invalidRequest(QStringLiteral("The multipart body has no boundary"));
        upload = fromForm(request.body, boundary);
    } else {
        upload.bytes = request.body;
        upload.contentType = QString::fromUtf8(contentType).trimmed();
        const QByteArray cacheControl = request.header("cache-control");
        upload.cacheControl = cacheControlText(cacheControl.isEmpty() ? QByteArray("3600") : cacheControl);
    }
    // Covers both body forms, including a type that was sent but is blank after trimming.
    if (upload.contentType.isEmpty())
        upload.contentType = defaultContentType;
    return upload;
}

} // namespace hl::localbackend
