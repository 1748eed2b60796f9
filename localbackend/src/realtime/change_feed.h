#pragma once

#include "realtime/outgoing_frame.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace hl::localbackend {

class ChangeAudiences;
class FeedConnection;
class PgConnection;
class SubscriptionRegistry;

// The realtime service's database side, on a thread of its own so that no statement ever runs on
// the event loop that serves the sockets. It keeps one connection that LISTENs for logged changes;
// each change is matched against the registry's candidates in one statement, and the frames for
// every receiving channel are built here. Work is done in arrival order, so each subscriber sees
// changes in commit order and a join resolved before a change is already matched against it.
// Should the connection be lost, it is opened again (lost(), then restored()).
class ChangeFeed : public QObject
{
    Q_OBJECT
public:
    ChangeFeed(QByteArray connectionInfo, const SubscriptionRegistry &registry);
    ~ChangeFeed() override;

    // Called in the feed's thread.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Resolves a join's entries: [{schema, table, filter_column}] → [{relation} | {error}].
    Q_INVOKABLE void describe(quint64 requestId, const QJsonArray &entries);

Q_SIGNALS:
    void started();
    void described(quint64 requestId, const QJsonArray &results);
    void framesReady(const QList<hl::localbackend::OutgoingFrame> &frames);
    // start() could not connect.
    void failed(const QString &message);
    // Changes from now until restored() are not heard.
    void lost(const QString &reason);
    void restored();

private:
    // Readies the first connection and each one after a loss: the change log's triggers, LISTEN.
    void prepare(PgConnection &connection);
    void readNotifications();
    // Every statement on the listening connection reads whatever notifications arrived with its
    // answer into libpq's queue, where the socket notifier never reports them; each such statement
    // is followed by this, or the change would wait until some later one wakes the notifier.
    void deliverQueued();
    void deliver(const QJsonObject &notice);
    const ChangeAudiences &audiencesFor(const QString &schema, const QString &table, const QString &type);
    QJsonObject match(qint64 changeId, const ChangeAudiences &audiences);
    void prune();

    QByteArray m_connectionInfo;
    const SubscriptionRegistry &m_registry;
    std::unique_ptr<FeedConnection> m_link;
    std::unique_ptr<QTimer> m_pruneTimer;
    // Per table and change type, for as long as the registry stays at m_audiencesGeneration.
    std::map<QString, std::unique_ptr<ChangeAudiences>> m_audiences;
    quint64 m_audiencesGeneration = 0;
};

} // namespace hl::localbackend
