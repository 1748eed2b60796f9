#pragma once

#include "support/backend/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>

class QNetworkAccessManager;
struct pg_conn;

namespace hl::test {

// The real local backend for tests: one gateway process (with its PostgreSQL cluster) per test
// executable, on a free port and a fresh data folder, started on first use and stopped when the
// application ends. A run with failures keeps the data folder and prints its path.
//
//     void MyTest::init() { LocalBackend::instance().reset(); }
//     auto &backend = LocalBackend::instance();
//     const QString alice = backend.createUser(QStringLiteral("alice@example.com"));
//     const HttpReply reply = backend.request("GET", "/rest/v1/notes?select=*", {},
//     backend.mintToken(alice));
class LocalBackend
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Starts the gateway on first call; a start failure fails the calling test (QFAIL-like abort).
    static LocalBackend &instance();

    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;
    ~LocalBackend();

    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString serviceKey() const { return m_serviceKey; }
    // The secret its HS256 tokens are signed with, for programs that check them on their own.
    QByteArray jwtSecret() const { return m_jwtSecret; }
    QString dataDir() const { return m_dataDir.path(); }

    // An access token as the auth service would issue it (role authenticated). A negative
    // lifetime gives an expired token.
    QString mintToken(const QString &userId, const QString &email = {}, qint64 lifetimeSecs = 3600) const;
    // Any claims, signed with the project secret (for tokens the auth service would never issue).
    QString signClaims(const QJsonObject &claims) const;
    // The access token of a new session of that user, from the auth service's password grant:
    // unlike a minted token, one the auth service itself accepts (and ends on sign-out). Throws
    // std::runtime_error when the sign-in fails.
    QString signIn(const QString &email, const QString &password = QStringLiteral("password123"));
    // A confirmed auth user; returns its id.
    QString createUser(const QString &email, const QString &password = QStringLiteral("password123"));

    // Superuser SQL for set-up and inspection. Rows of text values (null QString for NULL).
    // Without parameters the text may hold several statements. Throws std::runtime_error with
    // PostgreSQL's message on failure.
    QList<QStringList> sql(const QString &query, const QVariantList &params = {});
    QString sqlValue(const QString &query, const QVariantList &params = {});

    // Stops the gateway (and its cluster) and starts it again on the same data folder and port, as
    // after a crash or an update: clients have to find their way back on their own.
    void restart();
    // Stops the gateway (and its cluster): every request gets no answer until restart().
    void stop();
    // Kills the gateway's PostgreSQL outright, as the out-of-memory killer would; the gateway is left
    // to notice and start it again. Returns the killed server's process id.
    qint64 killDatabase();
    // The process id of the cluster's server as its folder records it (0 while none is recorded).
    qint64 databaseServerPid() const;
    // Whether sign-up must confirm the address by mail before the account can sign in, as on a
    // hosted project (sign-up then answers a user without a session, and mails a link). Restarts
    // the gateway when the setting changes; it stays until changed back.
    void requireEmailConfirmation(bool required);
    bool emailConfirmationRequired() const { return m_confirmEmail; }
    // The most rows one REST read answers with (0: the gateway's default, a hosted project's). A
    // low cap lets a test read past it with a few rows. Restarts the gateway when the setting
    // changes; it stays until changed back.
    void setMaxRows(qint64 rows);
    // The schemas REST serves, the first by default (empty: the gateway's default, public alone),
    // as a hosted project's exposed schemas. Restarts the gateway when the setting changes; it
    // stays until changed back.
    void exposeSchemas(const QStringList &schemas);

    // The mails the gateway wrote to its outbox for `email`, oldest first, and the newest one's
    // link to /auth/v1/verify (empty when none was mailed).
    QStringList mailsTo(const QString &email) const;
    QUrl lastLinkMailedTo(const QString &email) const;

    // The objects whose bytes lie in the data folder, as `bucket/name`, sorted; a file that no
    // object row names shows as `?<file name>`.
    QStringList storedObjects();

    // Empties every table except the bucket list and the backend's own bookkeeping, and the stored
    // files. Call it in init().
    void reset();

    // Sends `path` (with its query, already encoded) to the gateway with `apikey` = the anon key and
    // `Authorization: Bearer <token or anon key>`; `headers` come on top and may override both.
    HttpReply request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                      const QString &token = {}, const Headers &headers = {});
    QNetworkAccessManager &network();
    // libpq settings of a superuser connection to the cluster (for benchmarks timing raw statements).
    QByteArray connectionInfo() const;

private:
    LocalBackend();
    void start(quint16 port = 0);
    // One pass of reset() over the tables.
    void emptyTables();
    pg_conn *connection();

    struct ConnectionCloser
    {
        void operator()(pg_conn *connection) const;
    };

    QTemporaryDir m_dataDir;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<pg_conn, ConnectionCloser> m_connection;
    QUrl m_url;
    QString m_anonKey;
    QString m_serviceKey;
    QByteArray m_jwtSecret;
    QString m_startFailure;
    bool m_confirmEmail = false;
    qint64 m_maxRows = 0;
    QStringList m_exposedSchemas;
};

} // namespace hl::test
