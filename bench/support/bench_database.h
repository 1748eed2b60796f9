#pragma once

#include <libpq-fe.h>

#include <memory>

namespace hl::bench {

struct DatabaseCloser
{
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
using Database = std::unique_ptr<PGconn, DatabaseCloser>;

// A connection of its own to the test backend's cluster, as its superuser: for timing statements
// on a long-lived connection, the way the gateway's pool runs them. Throws std::runtime_error.
Database openDatabase();
// One such connection, kept for the whole run.
PGconn *sharedDatabase();

// The shared buffers one run of a statement touches, hits and reads, planning included (EXPLAIN
// ANALYZE BUFFERS): what it reads whatever the machine's load and cache. Throws std::runtime_error.
double sharedBuffers(PGconn *connection, const char *sql, int count, const char *const *values);

} // namespace hl::bench
