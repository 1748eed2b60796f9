/*
 * Gathers form parts with their header lines already written, then joins them into one body.
 * addField() and addFile() only store; build() draws a boundary, checks it against the parts,
 * reserves the buffer and writes the parts in order. It changes no state, so it can be called
 * again and then draws a new boundary.
 */
#include "base/net/multipart_builder.h"

#include <QRandomGenerator>

namespace hl {

namespace {

QByteArray escapedName(const QString &name)
{
    QByteArray out = name.toUtf8();
    // A raw quote would end the quoted name and a raw CR or LF the header line; a"b becomes a%22b.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

QByteArray randomBoundary()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray boundary("----hl-form-");
    // sizeof counts the closing NUL, hence the - 1; bounded() excludes its upper limit, so the
    // index runs from 0 to 61.
    for (int i = 0; i < 32; ++i)
        boundary.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return boundary;
}

} // namespace

void MultipartBuilder::addField(const QString &name, const QString &value)
{
    m_parts.append(
        {"Content-Disposition: form-data; name=\"" + escapedName(name) + "\"\r\n", value.toUtf8()});
}

void MultipartBuilder::addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                               const QByteArray &content)
{
    QByteArray type = contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType;
    type.removeIf([](char c) { return c == '\r' || c == '\n'; }); // no header may be smuggled in
    m_parts.append({"Content-Disposition: form-data; name=\"" + escapedName(name) + "\"; filename=\"" +
                        escapedName(fileName) + "\"\r\nContent-Type: " + type + "\r\n",
                    content});
}

MultipartBody MultipartBuilder::build() const
{
    QByteArray boundary;
    bool clash = true;
    while (clash) {
        boundary = randomBoundary();
        clash = false;
        // A boundary occurring inside a part would end that part early for the receiver, so a
        // clash draws a new one.
        for (const Part &part : m_parts)
            clash = clash || part.content.contains(boundary) || part.headers.contains(boundary);
    }
    qsizetype size = boundary.size() + 8;
    // The 8 bytes are the leading "--" and three CRLFs; the closing line needs 6 besides the
    // boundary, so the reserve covers the whole body.
    for (const Part &part : m_parts)
        size += boundary.size() + part.headers.size() + part.content.size() + 8;

    QByteArray data;
    data.reserve(size);
    for (const Part &part : m_parts) {
        data += "--" + boundary + "\r\n";
        data += part.headers;
        data += "\r\n";
        data += part.content;
        data += "\r\n";
    }
    data += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, data};
}

} // namespace hl
