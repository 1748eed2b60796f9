#include "functions/function_forwarding.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoroNetworkReply>

#include <chrono>
#include <memory>

namespace hl::localbackend {

namespace {

using namespace std::chrono_literals;

// As long as a hosted function may run.
constexpr auto timeLimit = 150s;

// Headers that belong to one connection, or that the network layer writes itself.
bool isOwnHeader(const QByteArray &name)
{
    static const QByteArrayList names{
        "connection",        "content-length",  "host",   "keep-alive",      "te",
        "transfer-encoding", "upgrade",         "expect", "accept-encoding", "date",
        "content-type",      "proxy-connection"};
    return names.contains(name.toLower());
}

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

QCoro::Task<HttpResponse> forwardToFunction(QNetworkAccessManager &network, HttpRequest request, QString path,
                                            quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    if (!request.rawQuery.isEmpty())
        url.setQuery(QString::fromLatin1(request.rawQuery), QUrl::TolerantMode);

    QNetworkRequest forwarded(url);
    forwarded.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    forwarded.setTransferTimeout(int(std::chrono::milliseconds(timeLimit).count()));
    for (const auto &[name, value] : request.headers) {
        if (!isOwnHeader(name))
            forwarded.setRawHeader(name, value);
    }
    if (const QByteArray type = request.header("content-type"); !type.isEmpty())
        forwarded.setHeader(QNetworkRequest::ContentTypeHeader, type);

    // HEAD goes to the function as GET, and the gateway sends its answer without the body. Asked
    // for by name, HEAD would leave the network layer waiting for the body the answer announces.
    const QByteArray method = request.method == "HEAD" ? QByteArrayLiteral("GET") : request.method;
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        network.sendCustomRequest(forwarded, method, request.body));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return HttpResponse::json(
            502, QJsonObject{{QStringLiteral("code"), QStringLiteral("BOOT_ERROR")},
                             {QStringLiteral("message"), QStringLiteral("The function did not answer")}});
    HttpResponse response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader("content-type");
    response.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        if (!isOwnHeader(name))
            response.withHeader(name, value);
    }
    co_return response;
}

} // namespace hl::localbackend
