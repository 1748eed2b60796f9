#include "backend/client/backend_connection.h"

#include "backend/backend_exception.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <QCoroNetworkReply>

#include <utility>

namespace hl::backend {

BackendConnection::BackendConnection(QNetworkAccessManager *network, QUrl baseUrl, QString anonKey)
    : m_network(network), m_baseUrl(std::move(baseUrl)), m_anonKey(std::move(anonKey))
{
}

void BackendConnection::setAccessTokenSource(std::function<QString()> source)
{
    m_accessToken = std::move(source);
}

void BackendConnection::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

QUrl BackendConnection::url(const QByteArray &encodedPath, const QByteArray &encodedQuery) const
{
    QByteArray text =
        m_baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    text += '/' + encodedPath;
    if (!encodedQuery.isEmpty())
        text += '?' + encodedQuery;
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QString BackendConnection::bearerToken() const
{
    const QString token = m_accessToken ? m_accessToken() : QString();
    return token.isEmpty() ? m_anonKey : token;
}

QNetworkRequest BackendConnection::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    // The backend never redirects an API call; following one would hand the keys to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearerToken().toUtf8());
    request.setRawHeader("X-Client-Info", QByteArrayLiteral("hearthloom/" HL_VERSION));
    return request;
}

QCoro::Task<HttpResponse> BackendConnection::send(QByteArray verb, QNetworkRequest request,
                                                  QByteArray body) const
{
    const std::chrono::milliseconds limit = m_timeout;
    // HEAD must go through head(): as a custom verb Qt would wait for a body that never comes.
    QNetworkReply *sent = verb == "HEAD"  ? m_network->head(request)
                          : verb == "GET" ? m_network->get(request)
                                          : m_network->sendCustomRequest(request, verb, body);
    // The manager may delete its replies first when the client goes away at exit.
    const QPointer<QNetworkReply> reply(sent);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(limit);
    co_await reply.data(); // resumes on finished(), which abort() emits too
    timer.stop();
    if (!reply)
        throw BackendException(0, QStringLiteral("network_error"),
                               QStringLiteral("The request was cancelled"));
    if (timedOut) {
        throw BackendException(0, QStringLiteral("timeout"),
                               QStringLiteral("The backend did not answer within %1 seconds")
                                   .arg(double(limit.count()) / 1000.0));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Qt's error text repeats the whole URL, whose query may hold user text: name the host only.
        throw BackendException(
            0, QStringLiteral("network_error"),
            QStringLiteral("Could not reach the backend at %1 (%2)")
                .arg(request.url().authority(),
                     QString::fromLatin1(
                         QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()))));
    }

    HttpResponse response;
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

} // namespace hl::backend
