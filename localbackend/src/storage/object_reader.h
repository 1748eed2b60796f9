#pragma once

#include "http/http_response.h"
#include "storage/storage_parts.h"

namespace hl::localbackend {

struct HttpRequest;

// Downloads and listings. An authenticated download and a listing see what the caller's policies
// let them read; a public download needs no token but works only in public buckets.
class ObjectReader
{
public:
    explicit ObjectReader(StorageParts parts);

    // captures: bucket, object name
    HttpResponse download(const HttpRequest &request) const;
    HttpResponse downloadPublic(const HttpRequest &request) const;
    // captures: bucket; body {prefix, limit, offset, sortBy {column, order}, search}
    HttpResponse list(const HttpRequest &request) const;

private:
    HttpResponse serve(const HttpRequest &request, const QString &objectId, const QString &name,
                       const QByteArray &metadataJson) const;

    StorageParts m_parts;
};

} // namespace hl::localbackend
