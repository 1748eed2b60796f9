/*
 * Wires the backend services together around one network manager and one connection, then hands
 * out small builders that share them. Accounts and realtime get the URL and key directly, while
 * tables, database functions and files use the connection, which gets the current token from the
 * auth client through a callback.
 */
#include "backend/supabase_client.h"

#include "backend/auth/auth_client.h"
#include "backend/client/backend_connection.h"
#include "backend/realtime/realtime_client.h"
#include "base/secrets/secret_store.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

namespace hl::backend {

namespace {

std::shared_ptr<BackendConnection> makeConnection(QNetworkAccessManager *network, const QUrl &url,
                                                  const QString &anonKey, AuthClient *auth)
{
    auto connection = std::make_shared<BackendConnection>(network, url, anonKey);
    // Builders may outlive the client briefly (a call still in flight at exit).
    connection->setAccessTokenSource(
        [auth = QPointer<AuthClient>(auth)] { return auth ? auth->accessToken() : QString(); });
    return connection;
}

} // namespace

// The members initialise in the header's declaration order and depend on it: auth needs the
// network and the store, realtime needs auth, and storage and functions are given the connection,
// so it must exist before them.
SupabaseClient::SupabaseClient(QUrl url, QString anonKey, std::unique_ptr<SecretStore> sessionStore,
                               QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_anonKey(std::move(anonKey))
    , m_sessionStore(std::move(sessionStore))
    , m_network(new QNetworkAccessManager(this))
    , m_auth(std::make_unique<AuthClient>(m_network, m_url, m_anonKey, m_sessionStore.get()))
    , m_realtime(std::make_unique<RealtimeClient>(m_url, m_anonKey, *m_auth))
    , m_connection(makeConnection(m_network, m_url, m_anonKey, m_auth.get()))
    , m_storage(m_connection)
    , m_functions(m_connection)
{
}

// Defined here, where the types behind the unique_ptr members are complete.
SupabaseClient::~SupabaseClient() = default;

TableQuery SupabaseClient::from(const QString &table) const
{
    return TableQuery(m_connection, table, m_realtime.get());
}

RpcCall SupabaseClient::rpc(const QString &function, const QJsonObject &args) const
{
    return RpcCall(m_connection, function, args);
}

RealtimeChannel *SupabaseClient::channel(const QString &name) const
{
    return m_realtime->channel(name);
}

void SupabaseClient::setRequestTimeout(std::chrono::milliseconds timeout)
{
    // The auth client is built on the network manager and not on this connection, so it has to be
    // given the limit separately.
    m_connection->setTimeout(timeout);
    m_auth->setRequestTimeout(timeout);
}

} // namespace hl::backend

#include "moc_supabase_client.cpp"
