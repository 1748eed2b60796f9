/*
 * Turns an asynchronous network request into a blocking call: a local event loop runs until the
 * reply finishes or the timer fires, whichever comes first. Other events of the thread are handled
 * meanwhile, so slots may run during the call.
 */
#include "support/backend/http_exchange.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace hl::test {

HttpReply exchange(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                   const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // The reply reads from this buffer while the loop runs, so it has to live until the reply has
    // finished or been aborted.
    QBuffer payload;
    payload.setData(body);
    payload.open(QIODevice::ReadOnly);
    QNetworkReply *reply = network.sendCustomRequest(request, method, &payload);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();

    HttpReply result;
    if (!reply->isFinished()) {
        reply->abort();
        result.error = QStringLiteral("no answer in time");
    } else {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            result.headers.append(pair);
        result.body = reply->readAll();
        // Qt reports a 404 as an error too, but its status is 404, so error stays empty; a refused
        // connection has no status, which reads as 0.
        if (result.status == 0)
            result.error = reply->errorString();
    }
    reply->deleteLater();
    return result;
}

} // namespace hl::test
