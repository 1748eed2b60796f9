#pragma once

#include "realtime/subscription.h"

#include <QHash>
#include <QMutex>

#include <vector>

namespace hl::localbackend {

// Every live subscription of the realtime service. Sessions change it on the event loop; the change
// feed reads it from its own thread, hence the lock.
class SubscriptionRegistry
{
public:
    // Stores the subscription under a new key and returns that key.
    quint64 add(Subscription subscription);
    void removeChannel(quint64 sessionId, const QString &topic);
    void removeSession(quint64 sessionId);
    // A channel that got a new access token acts as the new identity from now on.
    void updateIdentity(quint64 sessionId, const QString &topic, const QString &role,
                        const QJsonObject &claims);

    // The subscriptions a change of that table and type may concern; filters and policies still apply.
    // `generation`, when given, receives the generation they belong to.
    std::vector<Subscription> candidates(const QString &schema, const QString &table, const QString &type,
                                         quint64 *generation = nullptr) const;
    // Moves on with every change to the subscriptions, so that a reader may keep what it derived
    // from the candidates for as long as it stays the same.
    quint64 generation() const;
    int size() const;

private:
    mutable QMutex m_mutex;
    QHash<quint64, Subscription> m_subscriptions;
    quint64 m_nextKey = 0;
    quint64 m_generation = 0;
};

} // namespace hl::localbackend
