/*
 * Answers the browser's redirect over plain HTTP and turns it into a single Outcome. Each accepted
 * socket becomes a child of the listener, read() gathers bytes until the request head is complete,
 * and answerRedirect() judges the query. The time limit, cancel() and the redirect itself all end
 * in finish(), which keeps the first result. Call listen() before outcome(), because outcome()
 * only waits and opens no port.
 */
#include "features/calendar/services/oauth_redirect_listener.h"

#include "base/error/app_exception.h"

#include <QTcpSocket>
#include <QUrlQuery>

#include <QCoroSignal>

namespace hl {

namespace {

// More than any browser's redirect request needs; a longer head is not a browser's.
constexpr qsizetype maxRequestHead = 16 * 1024;

const QByteArray successPage = "Authentication successful! You can close this window.";
const QByteArray failurePage = "Authentication failed. You can close this window.";

// Queues a complete response, then asks for the close. disconnectFromHost() lets the buffered
// bytes go out first, where abort() would drop them. Content-Length comes from the body, so the
// empty 404 body is announced as 0.
void respond(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace

OAuthRedirectListener::OAuthRedirectListener(QString expectedState, QObject *parent)
    : QObject(parent), m_expectedState(std::move(expectedState))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish({Outcome::Kind::TimedOut, {}}); });
    connect(&m_server, &QTcpServer::newConnection, this, &OAuthRedirectListener::accept);
}

OAuthRedirectListener::~OAuthRedirectListener()
{
    // An answer still on its way out finishes on its own; the socket then deletes itself.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        // As a child, the socket would be deleted along with the listener and its answer cut
        // short. Sockets in other states are still deleted that way.
        if (socket->state() == QAbstractSocket::ClosingState)
            socket->setParent(nullptr);
    }
}

void OAuthRedirectListener::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        throw AppException(
            port == 0 ? QStringLiteral("No local port is free for the sign-in: ") + m_server.errorString()
                      : QStringLiteral("The sign-in needs local port %1, which is in use: ").arg(port) +
                            m_server.errorString());
    }
}

QCoro::Task<OAuthRedirectListener::Outcome> OAuthRedirectListener::outcome(std::chrono::milliseconds limit)
{
    // The result may have come before this call. finished() has then already been emitted, and
    // waiting for it here would never end, since finish() emits it once.
    if (!m_outcome) {
        m_limit.start(limit);
        co_await qCoro(this, &OAuthRedirectListener::finished);
    }
    co_return *m_outcome;
}

void OAuthRedirectListener::cancel()
{
    finish({Outcome::Kind::Cancelled, {}});
}

void OAuthRedirectListener::accept()
{
    // One newConnection signal can stand for several waiting connections, so the loop runs until
    // none is left.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void OAuthRedirectListener::read(QTcpSocket *socket)
{
    if (m_outcome) {
        socket->abort();
        return;
    }
    // A head can arrive in pieces, so the part read so far is kept in a property of the socket and
    // each readyRead adds to it.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxRequestHead)
            respond(socket, 431, "Request Header Fields Too Large", failurePage);
        else
            socket->setProperty("head", head);
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // The target must begin with a slash because it is appended directly to the host below. "GET
    // /?code=x HTTP/1.1" splits into the three parts expected here.
    if (requestLine.size() != 3 || requestLine.at(0) != "GET" || !requestLine.at(1).startsWith('/')) {
        respond(socket, 400, "Bad Request", failurePage);
        return;
    }
    const QUrl target(QStringLiteral("http://localhost") + QString::fromLatin1(requestLine.at(1)));
    if (target.path() != u"/") {
        respond(socket, 404, "Not Found", QByteArray());
        return;
    }
    answerRedirect(socket, target);
}

void OAuthRedirectListener::answerRedirect(QTcpSocket *socket, const QUrl &target)
{
    const QUrlQuery query(target);
    // The state is checked before anything else, so neither a code nor an error counts without it.
    // When both are present, the error wins.
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_expectedState) {
        // Not the answer to this sign-in: the browser's may still come.
        respond(socket, 400, "Bad Request", failurePage);
    } else if (query.hasQueryItem(QStringLiteral("error"))) {
        respond(socket, 400, "Bad Request", failurePage);
        finish({Outcome::Kind::Denied, query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded)});
    } else if (const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
               !code.isEmpty()) {
        // The answer is queued before finish(), which can resume the waiting coroutine.
        respond(socket, 200, "OK", successPage);
        finish({Outcome::Kind::Code, code});
    } else {
        respond(socket, 400, "Bad Request", failurePage);
        finish({Outcome::Kind::NoCode, {}});
    }
}

void OAuthRedirectListener::finish(Outcome outcome)
{
    if (m_outcome)
        return;
    // The result must be stored before finished() is emitted, because outcome() reads it as soon
    // as it resumes. Closing the server first also means the port is free by then.
    m_outcome = std::move(outcome);
    m_limit.stop();
    m_server.close();
    Q_EMIT finished();
}

} // namespace hl

#include "moc_oauth_redirect_listener.cpp"
