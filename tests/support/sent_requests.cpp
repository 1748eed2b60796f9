/*
 * Records network requests by watching events across the whole application. The constructor puts
 * an event filter on the application object, the filter notices a child being added to a network
 * access manager, and a queued call turns that child into a line of text once it is a fully built
 * reply. count() searches those lines, so it finds a request only after the event loop has turned.
 */
#include "support/sent_requests.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace hl::test {

namespace {

QString methodOf(const QNetworkReply &reply)
{
    switch (reply.operation()) {
    case QNetworkAccessManager::HeadOperation:
        return QStringLiteral("HEAD");
    case QNetworkAccessManager::GetOperation:
        return QStringLiteral("GET");
    case QNetworkAccessManager::PutOperation:
        return QStringLiteral("PUT");
    case QNetworkAccessManager::PostOperation:
        return QStringLiteral("POST");
    case QNetworkAccessManager::DeleteOperation:
        return QStringLiteral("DELETE");
    case QNetworkAccessManager::CustomOperation:
        return QString::fromLatin1(
            reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    case QNetworkAccessManager::UnknownOperation:
        break;
    }
    return QStringLiteral("?");
}

} // namespace

SentRequests::SentRequests()
{
    // The application object must exist before this one and outlive it, as the destructor goes
    // through instance() too.
    QCoreApplication::instance()->installEventFilter(this);
}

SentRequests::~SentRequests()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

int SentRequests::count(const QString &method, const QString &path) const
{
    const QString prefix = method + u' ' + path;
    // The separator keeps longer names out: "/a" matches "/a?x=1" but not "/ab", and "/a?x=1"
    // matches "/a?x=1&y=2" but not "/a?x=12".
    const QChar next = path.contains(u'?') ? u'&' : u'?';
    int found = 0;
    for (const QString &request : m_requests) {
        if (request == prefix || request.startsWith(prefix + next))
            ++found;
    }
    return found;
}

bool SentRequests::eventFilter(QObject *watched, QEvent *event)
{
    // A manager parents each reply it makes; while the reply is being built it is no reply yet.
    if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager *>(watched)) {
        // The child may be deleted before the queued call runs; the QPointer is then null and
        // name() records nothing.
        const QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
        QMetaObject::invokeMethod(
            this, [this, child] { name(child); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SentRequests::name(QObject *child)
{
    const auto *reply = qobject_cast<QNetworkReply *>(child);
    if (!reply)
        return;
    const QUrl url = reply->url();
    // path() is percent-decoded, so "/a%20b" is recorded as "/a b" and count() has to be asked for
    // that form.
    m_requests << methodOf(*reply) + u' ' + url.path() + (url.hasQuery() ? u'?' + url.query() : QString());
}

} // namespace hl::test

#include "moc_sent_requests.cpp"
