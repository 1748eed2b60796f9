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
    std::vector<Subscription> candidates(const QString &schema, const QString &table,
                                         const QString &type) const;
    int size() const;

private:
    mutable QMutex m_mutex;
    QHash<quint64, Subscription> m_subscriptions;
    quint64 m_nextKey = 0;
};

} // namespace hl::localbackend
