#pragma once

#include "cluster/postgres_cluster.h"

#include <QString>

#include <memory>

namespace hl::localbackend {

// Brings the data folder's cluster up: folders, initdb on first use, server start, then the
// platform layer and the migrations. Throws AppException with what went wrong.
std::unique_ptr<PostgresCluster> startCluster(const QString &dataDir, ClusterDurability durability);

} // namespace hl::localbackend
