#pragma once

#include "http/http_response.h"
#include "storage/storage_parts.h"

namespace hl::localbackend {

struct HttpRequest;

// DELETE /object/<bucket> with {"prefixes": [exact names]}: removes what the caller's policies let
// them remove, answers the removed rows, and silently skips names that are missing or refused.
class ObjectRemover
{
public:
    explicit ObjectRemover(StorageParts parts);

    HttpResponse remove(const HttpRequest &request) const;

private:
    StorageParts m_parts;
};

} // namespace hl::localbackend
