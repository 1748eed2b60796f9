/*
 * Runs a fetch as a loop of single exchanges. Each hop's address is checked for its scheme and for
 * a private target, then requested with the time still left; the answer is either returned or
 * yields the address of the next hop. One clock, started before the loop, covers lookups,
 * exchanges and redirects together. Method, body and headers are carried from hop to hop and
 * change only where a redirect turns the request into a GET.
 */
#include "web/net/web_fetcher.h"

#include "web/net/private_addresses.h"
#include "web/net/web_fetch_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <memory>

namespace hl::web {

namespace {

constexpr int maxRedirects = 10;

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isRedirect(int status)
{
    // Other 3xx answers, such as 304, are not followed and reach the caller as ordinary responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Messages name the host only: paths and queries of searches are the user's business.
QString hostOf(const QUrl &url)
{
    return url.host();
}

WebFetchError privateTarget(const QUrl &url, const QString &reachedVia = {})
{
    const QString why = reachedVia.isEmpty()
                            ? QStringLiteral("it is")
                            : QStringLiteral("the name leads to %1, which is").arg(reachedVia);
    return WebFetchError(WebFetchError::Kind::Refused,
                         QStringLiteral("Pages on %1 are not fetched: %2 an address of this computer or of a "
                                        "private network")
                             .arg(hostOf(url), why));
}

bool isLocalName(const QString &host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive);
}

// Resolves `host` on Qt's own lookup threads and answers on this one; the answer lands in Qt's host
// cache, which the connection that follows then uses.
QFuture<QHostInfo> lookUp(const QString &host)
{
    // The lookup ends after this function has returned, so the callback shares ownership of the
    // promise; a promise destroyed before finish() would cancel the future.
    auto promise = std::make_shared<QPromise<QHostInfo>>();
    promise->start();
    QFuture<QHostInfo> future = promise->future();
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [promise](const QHostInfo &info) {
        promise->addResult(info);
        promise->finish();
    });
    return future;
}

// Refuses a target on this computer or a private network. A name is resolved and each of its
// addresses checked; through a proxy, which resolves names itself, only the names of this computer are
// known to be local.
QCoro::Task<void> refusePrivateTarget(QUrl url, bool resolveNames)
{
    if (PrivateAddresses::allowed())
        co_return;
    const QString host = url.host();
    // A literal address needs no lookup, so it is judged the same way with and without a proxy.
    if (QHostAddress literal; literal.setAddress(host)) {
        if (PrivateAddresses::contains(literal))
            throw privateTarget(url);
        co_return;
    }
    if (!resolveNames) {
        if (isLocalName(host))
            throw privateTarget(url);
        co_return;
    }
    const QHostInfo info = co_await lookUp(host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        throw WebFetchError(WebFetchError::Kind::Network, QStringLiteral("%1 could not be found").arg(host));
    // One private address among several is enough to refuse, since the connection may pick any of
    // them.
    for (const QHostAddress &address : info.addresses()) {
        if (PrivateAddresses::contains(address))
            throw privateTarget(url, address.toString());
    }
}

// The parts of a reply that outlive it. `location` is the raw header and may be a relative
// address.
struct Exchange
{
    int status = 0;
    QByteArray contentType;
    QByteArray location;
    QByteArray body;
};

// Sends one request and waits for its end without following redirects. `timeLeft` arms the timer,
// while `timeout` is the limit of the whole fetch and only appears in the error text. The manager
// is held by reference across the wait and must stay alive until then.
QCoro::Task<Exchange> exchangeOnce(QNetworkAccessManager &manager, QUrl url, QByteArray method,
                                   QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers,
                                   std::chrono::milliseconds timeLeft, std::chrono::milliseconds timeout,
                                   qint64 maxBytes)
{
    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : headers)
        networkRequest.setRawHeader(name, value);
    // The reply can be destroyed while the coroutine is suspended; the guarded pointer then turns
    // null, which is tested after the wait.
    QPointer<QNetworkReply> reply = manager.sendCustomRequest(networkRequest, method, body);

    // abort() finishes the reply much as a network failure would, so these flags remember which
    // limit ended it.
    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, reply, maxBytes](qint64 received, qint64 total) {
                         // `total` is -1 while the size is unknown, and then only the received
                         // count can trip the limit. A known total above the cap stops the
                         // download at the first progress report, before the body has been taken
                         // in.
                         if (!tooLarge && (received > maxBytes || total > maxBytes)) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    deadline.start(timeLeft);
    co_await reply.get();
    deadline.stop();

    if (!reply)
        throw WebFetchError(WebFetchError::Kind::Network, QStringLiteral("The request was dropped"));
    // Scheduled ahead of the throws below so that each of them releases the reply too. Deletion
    // waits for the event loop, so the reply can still be read here.
    reply->deleteLater();
    // Both flags are tested before the status: an aborted reply may already have its status line,
    // and its partial body would otherwise pass for a full answer.
    if (timedOut)
        throw WebFetchError(WebFetchError::Kind::Timeout,
                            QStringLiteral("%1 did not answer within %2 seconds")
                                .arg(hostOf(url))
                                .arg(double(timeout.count()) / 1000.0));
    if (tooLarge)
        throw WebFetchError(
            WebFetchError::Kind::TooLarge,
            QStringLiteral("The page of %1 is larger than %2 bytes").arg(hostOf(url)).arg(maxBytes));
    // Statuses such as 404 set reply->error() as well, so it is the presence of a status, not the
    // error, that tells whether the site answered.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw WebFetchError(
            WebFetchError::Kind::Network,
            QStringLiteral("%1 could not be reached (%2)").arg(hostOf(url)).arg(int(reply->error())));
    co_return Exchange{status.toInt(), reply->rawHeader("Content-Type"), reply->rawHeader("Location"),
                       reply->readAll()};
}

} // namespace

WebFetcher::WebFetcher(const QNetworkProxy &proxy)
{
    m_manager.setProxy(proxy);
    // Redirects are followed here, so that every address on the way is checked before it is reached.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<WebResponse> WebFetcher::fetch(WebRequest request)
{
    // Without a proxy names are resolved and checked here; with one they are left to the proxy.
    const bool direct = m_manager.proxy().type() == QNetworkProxy::NoProxy;
    QElapsedTimer clock;
    clock.start();
    QUrl url = request.url;
    // Upper case makes the comparison with "POST" further down work for a method given as "post".
    QByteArray method = request.method.toUpper();
    QByteArray body = request.body;
    QList<std::pair<QByteArray, QByteArray>> headers = request.headers;
    // The loop ends only by returning or throwing. With a limit of 10, ten redirects are followed,
    // making eleven exchanges at most; a redirect in the eleventh answer is an error.
    for (int redirects = 0;; ++redirects) {
        if (!isWebAddress(url))
            throw WebFetchError(WebFetchError::Kind::Refused,
                                QStringLiteral("Only http and https addresses can be fetched"));
        co_await refusePrivateTarget(url, direct);
        // Measured after the target check, because a name lookup uses up time too: with a timeout
        // of 15 s and 4 s gone, this hop gets 11 s.
        const auto timeLeft = request.timeout - std::chrono::milliseconds(clock.elapsed());
        if (timeLeft <= std::chrono::milliseconds::zero())
            throw WebFetchError(WebFetchError::Kind::Timeout,
                                QStringLiteral("%1 did not answer within %2 seconds")
                                    .arg(hostOf(url))
                                    .arg(double(request.timeout.count()) / 1000.0));
        Exchange answer = co_await exchangeOnce(m_manager, url, method, body, headers, timeLeft,
                                                request.timeout, request.maxBytes);
        // A redirect status without a Location leads nowhere and is returned as it is.
        if (!isRedirect(answer.status) || answer.location.isEmpty())
            co_return WebResponse{answer.status, url, answer.contentType, std::move(answer.body)};
        if (redirects == maxRedirects)
            throw WebFetchError(WebFetchError::Kind::Network,
                                QStringLiteral("%1 redirected too many times").arg(hostOf(request.url)));
        const QUrl next = url.resolved(QUrl(QString::fromUtf8(answer.location)));
        if (url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
            throw WebFetchError(WebFetchError::Kind::Refused,
                                QStringLiteral("%1 redirected to an insecure address").arg(hostOf(url)));
        // As browsers do: a form sent on to a page that is fetched, not posted again.
        if (answer.status == 303 || ((answer.status == 301 || answer.status == 302) && method == "POST")) {
            // A 307 or 308 does not come here and repeats the method and body unchanged.
            method = "GET";
            body.clear();
            // Content-Type described the body just dropped; header names are compared without
            // regard to case.
            headers.removeIf([](const auto &header) { return header.first.toLower() == "content-type"; });
        }
        url = next;
    }
}

} // namespace hl::web
