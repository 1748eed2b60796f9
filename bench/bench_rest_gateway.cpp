// What the REST gateway costs on top of the database: one row read by its key, through the gateway
// (HTTP/1.1 keep-alive, token check, a transaction as the caller, JSON from PostgreSQL) against the
// same read over libpq directly. The ratio of the two is the number to watch (goal: at most 3x).
#include "support/backend/local_backend.h"

#include <QCoreApplication>
#include <QString>
#include <QTcpSocket>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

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
            "create policy \"everyone reads\" on public.bench_items for select using (true);"));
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

// A minimal blocking HTTP/1.1 client on one kept-alive connection, so the client's own cost stays
// small next to the gateway's.
class KeepAliveClient
{
public:
    KeepAliveClient(const QUrl &url, const QString &apiKey) : m_apiKey(apiKey.toUtf8())
    {
        m_socket.connectToHost(url.host(), quint16(url.port()));
        if (!m_socket.waitForConnected(10000))
            throw std::runtime_error("cannot reach the gateway");
    }

    QByteArray get(const QByteArray &pathAndQuery)
    {
        m_socket.write("GET " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_apiKey +
                       "\r\nAuthorization: Bearer " + m_apiKey + "\r\nAccept: application/json\r\n\r\n");
        m_buffer.clear();
        qsizetype headerEnd = -1;
        qsizetype length = -1;
        while (true) {
            if (headerEnd < 0) {
                headerEnd = m_buffer.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    const qsizetype at = m_buffer.toLower().indexOf("content-length:");
                    length =
                        m_buffer.mid(at + 15, m_buffer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                }
            }
            if (headerEnd >= 0 && m_buffer.size() >= headerEnd + 4 + length)
                return m_buffer.mid(headerEnd + 4, length);
            if (!m_socket.waitForReadyRead(10000))
                throw std::runtime_error("the gateway did not answer");
            m_buffer += m_socket.readAll();
        }
    }

private:
    QTcpSocket m_socket;
    QByteArray m_apiKey;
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

void BM_SelectByKey_Libpq(benchmark::State &state)
{
    auto &backend = library();
    const QByteArray info = QStringLiteral("host='%1' dbname=postgres user=postgres")
                                .arg(backend.dataDir() + QStringLiteral("/run"))
                                .toUtf8();
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(info.constData()), &PQfinish);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
