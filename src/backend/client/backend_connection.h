#pragma once

#include "backend/client/http_response.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace hl::backend {

// What every data-plane call shares: the project URL, the public key, the caller's access token
// and the time limit. Builds requests with the headers the backend expects and sends them.
class BackendConnection
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    BackendConnection(QNetworkAccessManager *network, QUrl baseUrl, QString anonKey);

    // Called at every request; an empty token means "signed out", and the anon key is sent instead.
    void setAccessTokenSource(std::function<QString()> source);
    void setTimeout(std::chrono::milliseconds timeout);

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &anonKey() const { return m_anonKey; }
    QNetworkAccessManager *network() const { return m_network; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The project URL with an already percent-encoded service path ("rest/v1/notes") and query.
    QUrl url(const QByteArray &encodedPath, const QByteArray &encodedQuery = {}) const;
    // A request carrying apikey, Authorization and X-Client-Info.
    QNetworkRequest request(const QUrl &url) const;
    QString bearerToken() const;

    // Sends and waits for the whole answer. Any HTTP status is returned; only a missing answer
    // (refused, unreachable, time limit reached) throws a BackendException with status 0.
    QCoro::Task<HttpResponse> send(QByteArray verb, QNetworkRequest request, QByteArray body = {}) const;

private:
    QNetworkAccessManager *m_network;
    QUrl m_baseUrl;
    QString m_anonKey;
    std::function<QString()> m_accessToken;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};

} // namespace hl::backend
