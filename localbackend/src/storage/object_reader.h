#pragma once

#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;
class ObjectFiles;
struct HttpRequest;

// Downloads and listings. An authenticated download and a listing see what the caller's policies
// let them read; a public download needs no token but works only in public buckets.
class ObjectReader
{
public:
    ObjectReader(ConnectionPool &pool, const JwtCodec &codec, const ObjectFiles &files);

    // captures: bucket, object name
    HttpResponse download(const HttpRequest &request) const;
    HttpResponse downloadPublic(const HttpRequest &request) const;
    // captures: bucket; body {prefix, limit, offset, sortBy {column, order}, search}
    HttpResponse list(const HttpRequest &request) const;

private:
    HttpResponse serve(const HttpRequest &request, const QString &objectId, const QString &name,
                       const QByteArray &metadataJson) const;

    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
    const ObjectFiles &m_files;
};

} // namespace hl::localbackend
