#pragma once

#include "http/http_response.h"

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;
class ObjectFiles;
struct HttpRequest;

// DELETE /object/<bucket> with {"prefixes": [exact names]}: removes what the caller's policies let
// them remove, answers the removed rows, and silently skips names that are missing or refused.
class ObjectRemover
{
public:
    ObjectRemover(ConnectionPool &pool, const JwtCodec &codec, const ObjectFiles &files);

    HttpResponse remove(const HttpRequest &request) const;

private:
    ConnectionPool &m_pool;
    const JwtCodec &m_codec;
    const ObjectFiles &m_files;
};

} // namespace hl::localbackend
