#pragma once

#include "core/service.h"
#include "realtime/change_feed.h"
#include "realtime/subscription_registry.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <memory>

class QWebSocket;

namespace hl::localbackend {

class RealtimeSession;

// The realtime endpoint /realtime/v1/websocket: accepts the sockets the gateway upgrades, keeps
// their sessions, and hands them the change frames the feed builds on its own thread. While the
// feed has lost its database connection no socket is kept, so that every client joins again and
// reads its lists afresh once the feed is back.
class RealtimeService : public QObject, public Service
{
    Q_OBJECT
public:
    RealtimeService();
    ~RealtimeService() override;

    void start(Backend &backend) override;

private:
    void acceptSockets();
    void accept(std::unique_ptr<QWebSocket> socket);
    quint64 requestDescribe(quint64 sessionId, const QJsonArray &entries);
    void routeDescribed(quint64 requestId, const QJsonArray &results);
    void sendFrames(const QList<OutgoingFrame> &frames);
    void dropSessionsUntilTheFeedIsBack(const QString &reason);
    void acceptSocketsAgain();
    void endSession(quint64 sessionId);

    Backend *m_backend = nullptr;
    SubscriptionRegistry m_registry;
    QThread m_feedThread;
    std::unique_ptr<ChangeFeed> m_feed;
    QHash<quint64, RealtimeSession *> m_sessions; // children of this service
    QHash<quint64, quint64> m_describeOwners;     // request id -> session id
    quint64 m_nextSessionId = 0;
    quint64 m_nextRequestId = 0;
    bool m_feedRunning = true;
};

} // namespace hl::localbackend
