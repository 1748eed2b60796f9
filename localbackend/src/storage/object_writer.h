#pragma once

#include "http/http_response.h"
#include "storage/storage_parts.h"

namespace hl::localbackend {

struct HttpRequest;

// Uploads (POST, optionally replacing with `x-upsert: true`) and updates (PUT) of one object. The
// row is written in the caller's role, so the bucket's policies decide; the bytes go to disk in
// step with the row, and a refused or failed write leaves neither behind.
class ObjectWriter
{
public:
    explicit ObjectWriter(StorageParts parts);

    // captures: bucket, object name
    HttpResponse upload(const HttpRequest &request) const;
    HttpResponse update(const HttpRequest &request) const;

private:
    enum class Mode { Create, Upsert, Replace };
    HttpResponse write(const HttpRequest &request, Mode mode) const;

    StorageParts m_parts;
};

} // namespace hl::localbackend
