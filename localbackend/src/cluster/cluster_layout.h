#pragma once

#include <QString>

namespace hl::localbackend {

class PostgresPrograms;

// Where the private cluster keeps its files. Normally inside the data folder (pg/, run/, lib/).
// When we are root and the `postgres` user cannot reach the data folder (a folder under /root,
// say), the cluster lives in a folder of its own under /var/lib/postgresql/hearthloom/, keyed by
// the data folder's path, instead of opening up the user's folders.
struct ClusterLayout
{
    QString dataDir;
    QString clusterDir; // initdb's data directory
    QString socketDir;  // the unix socket, the only way in
    QString libraryDir; // loadable modules (the vector type)
    QString logFile;

    // Creates the folders with owners and modes the server needs. Throws AppException.
    static ClusterLayout prepare(const QString &dataDir, const PostgresPrograms &programs);
    QString connectionInfo() const;
};

} // namespace hl::localbackend
