#pragma once

#include <QString>

namespace hl::localbackend {

class ConnectionPool;
class ObjectFiles;

// Data folders of earlier versions kept each object's bytes at <data-dir>/storage/<bucket>/<name>.
// At start the bytes of every object row found there move to their place by object id; the old
// folder goes once nothing is left in it (a file no row names stays, and is said on the console).
void moveEarlierLayout(ConnectionPool &pool, const ObjectFiles &files, const QString &dataDir);

} // namespace hl::localbackend
