#pragma once

namespace hl::localbackend {

class ConnectionPool;
class JwtCodec;
class ObjectFiles;

// What every storage handler works with: the database, the codec of the bearer tokens that say who
// calls, and the objects' bytes on disk. All three belong to the storage service.
struct StorageParts
{
    ConnectionPool &pool;
    const JwtCodec &codec;
    const ObjectFiles &files;
};

} // namespace hl::localbackend
