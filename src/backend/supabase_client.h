#pragma once

#include "backend/functions/functions_client.h"
#include "backend/rest/rpc_call.h"
#include "backend/rest/table_query.h"
#include "backend/storage/storage_client.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace hl {
class SecretStore;
}

namespace hl::backend {

class AuthClient;
class BackendConnection;
class RealtimeChannel;
class RealtimeClient;

// A connection to the backend: accounts, tables, database functions, files, server functions and
// live changes, all sent with the signed-in user's token (or the public key when signed out). The
// app's one client is reached through backendClientProvider.
class SupabaseClient : public QObject
{
    Q_OBJECT
public:
    SupabaseClient(QUrl url, QString anonKey, std::unique_ptr<SecretStore> sessionStore,
                   QObject *parent = nullptr);
    ~SupabaseClient() override;

    AuthClient &auth() const { return *m_auth; }
    TableQuery from(const QString &table) const;
    RpcCall rpc(const QString &function, const QJsonObject &args = {}) const;
    StorageClient &storage() { return m_storage; }
    FunctionsClient &functions() { return m_functions; }
    RealtimeClient &realtime() const { return *m_realtime; }
    RealtimeChannel *channel(const QString &name) const;
    QNetworkAccessManager *network() const { return m_network; }

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    // The time limit of every call (default 30 s); a hung server gives an error, never a hang.
    void setRequestTimeout(std::chrono::milliseconds timeout);

private:
    QUrl m_url;
    QString m_anonKey;
    std::unique_ptr<SecretStore> m_sessionStore;
    QNetworkAccessManager *m_network;
    // Declared after the store and the network, so they go first.
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::shared_ptr<BackendConnection> m_connection;
    StorageClient m_storage;
    FunctionsClient m_functions;
};

} // namespace hl::backend
