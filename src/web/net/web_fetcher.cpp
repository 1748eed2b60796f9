#include "web/net/web_fetcher.h"

#include "web/net/web_fetch_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

namespace hl::web {

namespace {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Messages name the host only: paths and queries of searches are the user's business.
QString hostOf(const QUrl &url)
{
    return url.host();
}

} // namespace

WebFetcher::WebFetcher(const QNetworkProxy &proxy)
{
    m_manager.setProxy(proxy);
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<WebResponse> WebFetcher::fetch(WebRequest request)
{
    if (!isWebAddress(request.url))
        throw WebFetchError(WebFetchError::Kind::Refused,
                            QStringLiteral("Only http and https addresses can be fetched"));

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QPointer<QNetworkReply> reply =
        m_manager.sendCustomRequest(networkRequest, request.method.toUpper(), request.body);

    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    const qint64 maxBytes = request.maxBytes;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, reply, maxBytes](qint64 received, qint64 total) {
                         if (!tooLarge && (received > maxBytes || total > maxBytes)) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    deadline.start(request.timeout);
    co_await reply.get();
    deadline.stop();

    if (!reply)
        throw WebFetchError(WebFetchError::Kind::Network, QStringLiteral("The request was dropped"));
    reply->deleteLater();
    if (timedOut)
        throw WebFetchError(WebFetchError::Kind::Timeout,
                            QStringLiteral("%1 did not answer within %2 seconds")
                                .arg(hostOf(request.url))
                                .arg(double(request.timeout.count()) / 1000.0));
    if (tooLarge)
        throw WebFetchError(
            WebFetchError::Kind::TooLarge,
            QStringLiteral("The page of %1 is larger than %2 bytes").arg(hostOf(request.url)).arg(maxBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw WebFetchError(
            WebFetchError::Kind::Network,
            QStringLiteral("%1 could not be reached (%2)").arg(hostOf(request.url)).arg(int(reply->error())));
    co_return WebResponse{status.toInt(), reply->url(), reply->rawHeader("Content-Type"), reply->readAll()};
}

} // namespace hl::web
