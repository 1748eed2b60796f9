#include "backend/realtime/stream_rest_loader.h"

#include "backend/backend_exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

#include <memory>

namespace hl::backend {

namespace {

constexpr int transferTimeoutMs = 30000;

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

BackendException replyError(int status, const QByteArray &body, const QString &networkError)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QString message = object.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = status == 0 ? networkError : QString::fromUtf8(body);
    return BackendException(status, object.value(QStringLiteral("code")).toString(), message,
                            object.value(QStringLiteral("details")).toString(),
                            object.value(QStringLiteral("hint")).toString());
}

} // namespace

QCoro::Task<QJsonArray> loadStreamRows(QNetworkAccessManager *network, QUrl projectUrl, QString anonKey,
                                       QString bearer, StreamQuery query)
{
    QUrl url = projectUrl;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/rest/v1/") +
                QString::fromLatin1(QUrl::toPercentEncoding(query.table)));
    url.setQuery(QString::fromLatin1(query.restQuery()));

    QNetworkRequest request(url);
    request.setRawHeader("apikey", anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (query.schema != QLatin1String("public"))
        request.setRawHeader("Accept-Profile", query.schema.toUtf8());
    request.setTransferTimeout(transferTimeoutMs);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status < 200 || status >= 300)
        throw replyError(status, body, reply->errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        throw BackendException(status, {}, QStringLiteral("The server sent rows that are not a JSON list"));
    co_return document.array();
}

} // namespace hl::backend
