#pragma once

#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;
class ObjectFiles;
struct HttpRequest;

// Uploads (POST, optionally replacing with `x-upsert: true`) and updates (PUT) of one object. The
// row is written in the caller's role, so the bucket's policies decide; the bytes go to disk in
// step with the row, and a refused or failed write leaves neither behind.
class ObjectWriter
{
public:
    ObjectWriter(ConnectionPool &pool, const JwtCodec &codec, const ObjectFiles &files);

    // captures: bucket, object name
    HttpResponse upload(const HttpRequest &request) const;
    HttpResponse update(const HttpRequest &request) const;

private:
    enum class Mode { Create, Upsert, Replace };
    HttpResponse write(const HttpRequest &request, Mode mode) const;

    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
    const ObjectFiles &m_files;
};

} // namespace hl::localbackend
