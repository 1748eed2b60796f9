#include "bench_database.h"

#include "support/backend/local_backend.h"

#include <stdexcept>
#include <string>

namespace hl::bench {

Database openDatabase()
{
    Database connection(PQconnectdb(hl::test::LocalBackend::instance().connectionInfo().constData()));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the test cluster: ") +
                                 PQerrorMessage(connection.get()));
    return connection;
}

PGconn *sharedDatabase()
{
    static const Database connection = openDatabase();
    return connection.get();
}

} // namespace hl::bench
