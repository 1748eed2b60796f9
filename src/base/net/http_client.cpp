/*
 * Runs HTTP exchanges as coroutines over one network manager. start() turns a request into a
 * running reply; send() waits for the complete answer, while stream() yields the body as it
 * arrives. Both hold the reply in a ReplyGuard, so leaving by a throw or by dropping the coroutine
 * ends the exchange. Both report failures as HttpError: Timeout when the limit passes, Status for
 * an answer outside 200 to 299, Network when there is no usable answer.
 */
#include "base/net/http_client.h"

#include "base/net/http_error.h"
#include "base/net/reply_activity.h"

#include <QMetaEnum>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

namespace hl {

namespace {

// Owns a reply for one exchange: a reply still running when the exchange is abandoned is aborted.
class ReplyGuard
{
public:
    explicit ReplyGuard(QNetworkReply *reply) : m_reply(reply) {}
    ReplyGuard(const ReplyGuard &) = delete;
    ReplyGuard &operator=(const ReplyGuard &) = delete;
    ~ReplyGuard()
    {
        // The manager owns its replies too and may have deleted this one already; QPointer is null
        // then.
        if (!m_reply)
            return;
        if (!m_reply->isFinished())
            m_reply->abort();
        // Deferred, because the guard may be destroyed while the reply is still emitting a signal.
        m_reply->deleteLater();
    }

    QNetworkReply *get() const { return m_reply; }
    QNetworkReply *operator->() const { return m_reply; }
    QNetworkReply &operator*() const { return *m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

// Messages name the host and path only: queries and user info may carry keys.
QString safeUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

std::optional<int> httpStatus(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer came, for example after a refused connection; callers treat
    // that as a network failure.
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    // A redirect that is not followed, such as 302, therefore counts as a failure.
    return status >= 200 && status < 300;
}

// Qt's own error strings repeat the full URL, query included, so they are not used.
QString networkProblem(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect to an insecure address refused");
    default:
        return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    }
}

HttpError statusError(QNetworkReply &reply, int status, QByteArray body)
{
    constexpr qsizetype shownChars = 300;
    QString shown = QString::fromUtf8(body);
    // Only the message is shortened; the HttpError carries the complete body.
    if (shown.size() > shownChars)
        shown = shown.left(shownChars) + u'…';
    // reply.url() is the address after redirects, so the message names the server that answered.
    // The last two values go into one arg() call, so a "%3" inside the address is not taken for a
    // placeholder.
    return HttpError(HttpError::Kind::Status,
                     QStringLiteral("HTTP %1 from %2: %3").arg(status).arg(safeUrl(reply.url()), shown),
                     status, std::move(body));
}

HttpError networkError(const QNetworkReply &reply)
{
    return HttpError(HttpError::Kind::Network,
                     QStringLiteral("Request to %1 failed: %2")
                         .arg(safeUrl(reply.request().url()), networkProblem(reply.error())));
}

// messageTemplate takes the address as %1 and the limit in milliseconds as %2.
HttpError timeoutError(const QNetworkReply &reply, std::chrono::milliseconds limit,
                       const QString &messageTemplate)
{
    return HttpError(HttpError::Kind::Timeout,
                     messageTemplate.arg(safeUrl(reply.request().url())).arg(limit.count()));
}

QList<std::pair<QByteArray, QByteArray>> headersOf(const QNetworkReply &reply)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (const auto &[name, value] : reply.rawHeaderPairs())
        headers.append({name, value});
    return headers;
}

} // namespace

HttpClient::HttpClient()
{
    // Connections go out directly, whatever proxy the application has set.
    m_manager.setProxy(QNetworkProxy::NoProxy);
    // Redirects from https to http are refused; they surface as InsecureRedirectError.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkReply *HttpClient::start(const HttpRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Every bit of upload progress counts against a silence limit, not only one every 100 ms.
    if (request.timeLimit == HttpRequest::TimeLimit::Silence)
        networkRequest.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    // Overrides the manager's policy for this request alone.
    if (!request.followRedirects)
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
    const QByteArray method = request.method.toUpper();
    // The get() and deleteResource() calls here pass no body, so a GET or DELETE that has one goes
    // through sendCustomRequest() instead.
    if (method == "GET" && request.body.isEmpty())
        return m_manager.get(networkRequest);
    if (method == "HEAD")
        return m_manager.head(networkRequest);
    if (method == "POST")
        return m_manager.post(networkRequest, request.body);
    if (method == "PUT")
        return m_manager.put(networkRequest, request.body);
    if (method == "DELETE" && request.body.isEmpty())
        return m_manager.deleteResource(networkRequest);
    return m_manager.sendCustomRequest(networkRequest, method, request.body);
}

// The request is taken by value so that it lives in the coroutine's frame across every suspension.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    ReplyGuard reply(start(request));
    if (request.timeLimit == HttpRequest::TimeLimit::Silence) {
        ReplyActivity activity(reply.get());
        // Each sign of activity starts a new wait: with a limit of 5000 ms a transfer may take
        // minutes, as long as no gap lasts that long.
        while (!reply->isFinished()) {
            if (!co_await activity.wait(request.timeout))
                throw timeoutError(*reply, request.timeout, QStringLiteral("%1 was silent for %2 ms"));
        }
    } else {
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        // The lambda refers to locals of this coroutine; the timer is declared after them and so
        // destroyed first. Aborting finishes the reply, which resumes the co_await below.
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(request.timeout);
        co_await reply.get();
        deadline.stop();
        // Must come before the status checks: an aborted reply also carries a network error and
        // would be reported as one.
        if (timedOut)
            throw timeoutError(*reply, request.timeout, QStringLiteral("%1 did not answer within %2 ms"));
    }

    const std::optional<int> status = httpStatus(*reply);
    // Qt sets error() for answers such as 404 too, so the status is judged first; otherwise the
    // server's explanation in the body would be lost.
    if (status && !isSuccess(*status))
        throw statusError(*reply, *status, reply->readAll());
    // A 2xx answer whose connection broke midway fails here rather than passing as a complete
    // body.
    if (reply->error() != QNetworkReply::NoError || !status)
        throw networkError(*reply);
    co_return HttpResponse{*status, headersOf(*reply), reply->readAll()};
}

// Limits silence by silenceLimit alone, so a long stream may run on while data keeps coming.
QCoro::AsyncGenerator<QByteArray> HttpClient::stream(HttpRequest request)
{
    ReplyGuard reply(start(request));
    ReplyActivity activity(reply.get());
    std::optional<int> status;
    QByteArray errorBody;
    for (;;) {
        // The status is unknown until the headers arrive, so it is asked for again on each round.
        if (!status)
            status = httpStatus(*reply);
        if (status && isSuccess(*status) && reply->bytesAvailable() > 0) {
            co_yield reply->readAll();
            continue; // bytes may have come while the consumer had control, their signal long gone
        }
        // An error answer is collected instead of yielded, so the consumer does not mistake it for
        // stream data.
        if (status && !isSuccess(*status))
            errorBody += reply->readAll();
        // Tested after the bytes are drained; a reply can finish with its last piece still unread.
        if (reply->isFinished())
            break;
        if (!co_await activity.wait(request.silenceLimit))
            throw timeoutError(*reply, request.silenceLimit, QStringLiteral("%1 was silent for %2 ms"));
    }
    if (status && !isSuccess(*status))
        throw statusError(*reply, *status, errorBody + reply->readAll());
    // The consumer may already have received pieces when this throws, so only a normal end means
    // the body was complete.
    if (reply->error() != QNetworkReply::NoError || !status)
        throw networkError(*reply);
}

} // namespace hl
