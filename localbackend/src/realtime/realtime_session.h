#pragma once

#include "realtime/phoenix_frame.h"
#include "realtime/realtime_identity.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <functional>
#include <memory>

namespace hl::localbackend {

class JwtCodec;
class SubscriptionRegistry;

// One client socket of the realtime endpoint: heartbeats, joins with postgres_changes entries,
// access-token updates and leaves, in the framing its URL asked for. Changes reach it as finished
// frames.
class RealtimeSession : public QObject
{
    Q_OBJECT
public:
    // Sends a join's entries off to be resolved; the answer comes back through handleDescribed().
    using DescribeRequest = std::function<quint64(quint64 sessionId, const QJsonArray &entries)>;

    RealtimeSession(quint64 id, std::unique_ptr<QWebSocket> socket, SerializerVersion serializer,
                    RealtimeIdentity keyIdentity, const JwtCodec &codec, SubscriptionRegistry &registry,
                    DescribeRequest describe, QObject *parent = nullptr);
    ~RealtimeSession() override;

    quint64 id() const { return m_id; }
    void sendFrame(const QString &text);
    void handleDescribed(quint64 requestId, const QJsonArray &results);

Q_SIGNALS:
    void finished(quint64 sessionId);

private:
    struct Entry
    {
        QJsonObject echo; // what the client sent, given back with its id
        QString event;
        QString schema;
        QString table;
        QString filter;
        QString error;
    };

    struct PendingJoin
    {
        PhoenixFrame request;
        RealtimeIdentity identity;
        QList<Entry> entries;
    };

    struct Channel
    {
        QString joinRef;
        RealtimeIdentity identity;
        QTimer *expiry = nullptr; // a child of the session
    };

    void handleText(const QString &text);
    void join(const PhoenixFrame &message);
    void finishJoin(PendingJoin pending, const QJsonArray &described);
    void leave(const PhoenixFrame &message);
    void updateToken(const PhoenixFrame &message);
    void dropChannel(const QString &topic);
    void closeChannel(const QString &topic, const QString &reason);
    void watchExpiry(const QString &topic);

    void send(const PhoenixFrame &message);
    void reply(const PhoenixFrame &request, bool ok, const QJsonObject &response);
    void sendSystem(const QString &topic, const QString &extension, bool ok, const QString &text);

    quint64 m_id;
    std::unique_ptr<QWebSocket> m_socket;
    SerializerVersion m_serializer;
    RealtimeIdentity m_keyIdentity;
    const JwtCodec &m_codec;
    SubscriptionRegistry &m_registry;
    DescribeRequest m_describe;
    QHash<QString, Channel> m_channels;
    QHash<quint64, PendingJoin> m_pendingJoins;
    QHash<QString, QString> m_latestJoinRef; // per topic, so a superseded join is not finished
};

} // namespace hl::localbackend
