// What the REST gateway costs on top of the database: one row read by its key, through the gateway
// (HTTP/1.1 keep-alive, token check, a transaction as the caller, JSON from PostgreSQL) against the
// same read over libpq directly. The ratio of BM_SelectByKey_Gateway to BM_SelectByKey_Libpq is the
// number to watch (goal: at most 2x). BM_Preflight_Gateway is the HTTP exchange alone;
// BM_RefusedToken_Gateway adds the REST service's token check, without the database.
#include "bench_database.h"
#include "support/backend/local_backend.h"

#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int rows = 10000;

// The rows to read, made once per run.
hl::test::LocalBackend &library()
{
    static hl::test::LocalBackend &backend = []() -> hl::test::LocalBackend & {
        auto &instance = hl::test::LocalBackend::instance();
        instance.sql(QStringLiteral(
            "create table if not exists public.bench_items (id bigint primary key, name text not null, "
            "price numeric, tags text[] not null default '{}', created_at timestamptz not null default "
            "now());"
            "alter table public.bench_items enable row level security;"
            "drop policy if exists \"everyone reads\" on public.bench_items;"
            "create policy \"everyone reads\" on public.bench_items for select using (true);"
            "grant select on public.bench_items to anon, authenticated;"));
        instance.reset();
        instance.sql(
            QStringLiteral("insert into public.bench_items (id, name, price, tags) "
                           "select i, 'item ' || i, i * 1.5, array['a', 'b'] from generate_series(1, %1) i")
                .arg(rows));
        instance.sql(QStringLiteral("analyze public.bench_items"));
        return instance;
    }();
    return backend;
}

// A minimal blocking HTTP/1.1 client on one kept-alive connection (plain POSIX sockets), so the
// client's own cost stays small next to the gateway's.
class KeepAliveClient
{
public:
    KeepAliveClient(const QUrl &url, const QString &apiKey)
        : m_apiKey(apiKey.toUtf8()), m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(url.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int noDelay = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot reach the gateway");
    }
    KeepAliveClient(const KeepAliveClient &) = delete;
    KeepAliveClient &operator=(const KeepAliveClient &) = delete;
    ~KeepAliveClient() { ::close(m_socket); }

    QByteArray get(const QByteArray &pathAndQuery) { return send("GET", pathAndQuery, m_apiKey); }

    QByteArray send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &bearer)
    {
        const QByteArray request =
            method + ' ' + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_apiKey +
            "\r\nAuthorization: Bearer " + bearer + "\r\nAccept: application/json\r\n\r\n";
        if (::send(m_socket, request.constData(), size_t(request.size()), 0) != request.size())
            throw std::runtime_error("cannot send to the gateway");
        m_buffer.clear();
        qsizetype headerEnd = -1;
        qsizetype length = -1;
        char chunk[16384];
        while (true) {
            if (headerEnd < 0) {
                headerEnd = m_buffer.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    const qsizetype at = m_buffer.indexOf("Content-Length:");
                    length =
                        m_buffer.mid(at + 15, m_buffer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                }
            }
            if (headerEnd >= 0 && m_buffer.size() >= headerEnd + 4 + length)
                return m_buffer.mid(headerEnd + 4, length);
            const ssize_t received = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (received <= 0)
                throw std::runtime_error("the gateway did not answer");
            m_buffer.append(chunk, received);
        }
    }

private:
    QByteArray m_apiKey;
    int m_socket;
    QByteArray m_buffer;
};

void BM_SelectByKey_Gateway(benchmark::State &state)
{
    auto &backend = library();
    KeepAliveClient client(backend.url(), backend.anonKey());
    qint64 id = 0;
    for (auto _ : state) {
        const QByteArray body =
            client.get("/rest/v1/bench_items?select=*&id=eq." + QByteArray::number(id % rows + 1));
        if (!body.startsWith("[{"))
            state.SkipWithError(body.constData());
        benchmark::DoNotOptimize(body);
        ++id;
    }
}
BENCHMARK(BM_SelectByKey_Gateway)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Where the gateway's time goes, without the database: a preflight is answered by the gateway
// alone; a request with an unreadable token reaches the REST service and is refused there.
void BM_Preflight_Gateway(benchmark::State &state)
{
    auto &backend = library();
    KeepAliveClient client(backend.url(), backend.anonKey());
    for (auto _ : state)
        benchmark::DoNotOptimize(client.send("OPTIONS", "/rest/v1/bench_items", backend.anonKey().toUtf8()));
}
BENCHMARK(BM_Preflight_Gateway)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RefusedToken_Gateway(benchmark::State &state)
{
    auto &backend = library();
    KeepAliveClient client(backend.url(), backend.anonKey());
    for (auto _ : state) {
        const QByteArray body = client.send("GET", "/rest/v1/bench_items?id=eq.1", "not.a.token");
        if (!body.contains("message"))
            state.SkipWithError(body.constData());
    }
}
BENCHMARK(BM_RefusedToken_Gateway)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SelectByKey_Libpq(benchmark::State &state)
{
    library();
    const hl::bench::Database connection = hl::bench::openDatabase();
    qint64 id = 0;
    for (auto _ : state) {
        const QByteArray key = QByteArray::number(id % rows + 1);
        const char *values[] = {key.constData()};
        PGresult *result = PQexecParams(connection.get(), "select * from public.bench_items where id = $1", 1,
                                        nullptr, values, nullptr, nullptr, 0);
        if (PQntuples(result) != 1)
            state.SkipWithError(PQresultErrorMessage(result));
        benchmark::DoNotOptimize(PQgetvalue(result, 0, 1));
        PQclear(result);
        ++id;
    }
}
BENCHMARK(BM_SelectByKey_Libpq)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same work the gateway asks of the database for that request, over libpq without the gateway:
// one round trip carrying the caller's settings (read-only among them) and the JSON-producing read,
// both kept prepared, which the server runs as one transaction ending at the pipeline's sync. The
// gap to BM_SelectByKey_Gateway is the gateway's own cost.
void BM_SelectByKey_LibpqAsTheGatewayDoes(benchmark::State &state)
{
    library();
    const hl::bench::Database connection = hl::bench::openDatabase();
    PGconn *pg = connection.get();
    // The role's own time limit, as the gateway read it from the catalog a moment before (it reads
    // it again once a second), with the caller's settings.
    const QByteArray settingsSql =
        "select set_config('statement_timeout', $6, true), num_nonnulls(set_config('transaction_read_only', "
        "'on', true), set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
        "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true), "
        "set_config('request.method', $4, true), set_config('request.path', $5, true))";
    PQclear(PQprepare(pg, "settings", settingsSql.constData(), 0, nullptr));
    PQclear(
        PQprepare(pg, "read",
                  "SELECT coalesce(json_agg(\"_pgrst_row\"), '[]')::text, count(\"_pgrst_row\"), NULL::text, "
                  "NULL::bigint FROM (SELECT \"t0\".* FROM "
                  "\"public\".\"bench_items\" AS \"t0\" WHERE \"t0\".\"id\" = $1) AS \"_pgrst_row\"",
                  0, nullptr));
    const char *settings[] = {
        "anon", R"({"role":"anon","iss":"supabase"})", "", "GET", "/rest/v1/bench_items", "3s"};
    qint64 id = 0;
    for (auto _ : state) {
        const QByteArray key = QByteArray::number(id % rows + 1);
        const char *values[] = {key.constData()};
        PQenterPipelineMode(pg);
        PQsendQueryPrepared(pg, "settings", 6, settings, nullptr, nullptr, 0);
        PQsendQueryPrepared(pg, "read", 1, values, nullptr, nullptr, 0);
        PQpipelineSync(pg);
        for (int statement = 0; statement < 2; ++statement) {
            PGresult *result = PQgetResult(pg);
            if (statement == 1 && PQntuples(result) != 1)
                state.SkipWithError(PQresultErrorMessage(result));
            if (statement == 1)
                benchmark::DoNotOptimize(PQgetvalue(result, 0, 0));
            PQclear(result);
            PQclear(PQgetResult(pg));
        }
        PQclear(PQgetResult(pg));
        PQexitPipelineMode(pg);
        ++id;
    }
}
BENCHMARK(BM_SelectByKey_LibpqAsTheGatewayDoes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
