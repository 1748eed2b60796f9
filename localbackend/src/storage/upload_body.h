#pragma once

#include <QByteArray>
#include <QString>

namespace hl::localbackend {

struct HttpRequest;

// What an upload carries, from either body form: a multipart form (the file part, plus optional
// `cacheControl` and `contentType` fields) or the raw bytes with their Content-Type and
// Cache-Control headers. Throws StorageError for a malformed form.
struct UploadBody
{
    QByteArray bytes;
    QString contentType;
    QString cacheControl;

    static UploadBody from(const HttpRequest &request);
};

} // namespace hl::localbackend
