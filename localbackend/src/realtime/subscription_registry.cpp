/*
 * Keeps the subscriptions in one hash behind a mutex, shared by the sessions that write and the
 * feed that reads. Each writing method also advances a generation counter under the same lock, so
 * a reader can tell whether results it derived earlier still hold. Readers get copies and need no
 * lock afterwards.
 */
#include "realtime/subscription_registry.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace hl::localbackend {

quint64 SubscriptionRegistry::add(Subscription subscription)
{
    // Serialized before the lock is taken, so that the other thread is not kept waiting for it.
    subscription.claimsJson = QJsonDocument(subscription.claims).toJson(QJsonDocument::Compact);
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    subscription.key = ++m_nextKey;
    // Copied out before the move below; keys start at 1, leaving 0 for a subscription not yet
    // added.
    const quint64 key = subscription.key;
    m_subscriptions.insert(key, std::move(subscription));
    return key;
}

void SubscriptionRegistry::removeChannel(quint64 sessionId, const QString &topic)
{
    QMutexLocker lock(&m_mutex);
    // Advances even when nothing matches, which costs a reader at most a needless refresh.
    ++m_generation;
    m_subscriptions.removeIf([&](const auto &entry) {
        return entry.value().sessionId == sessionId && entry.value().topic == topic;
    });
}

void SubscriptionRegistry::removeSession(quint64 sessionId)
{
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    m_subscriptions.removeIf([&](const auto &entry) { return entry.value().sessionId == sessionId; });
}

void SubscriptionRegistry::updateIdentity(quint64 sessionId, const QString &topic, const QString &role,
                                          const QJsonObject &claims)
{
    const QByteArray claimsJson = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    for (Subscription &subscription : m_subscriptions) {
        if (subscription.sessionId == sessionId && subscription.topic == topic) {
            subscription.role = role;
            subscription.claims = claims;
            subscription.claimsJson = claimsJson;
        }
    }
}

std::vector<Subscription> SubscriptionRegistry::candidates(const QString &schema, const QString &table,
                                                           const QString &type, quint64 *generation) const
{
    QMutexLocker lock(&m_mutex);
    // Read under the same lock as the list; a separate generation() call could let a change slip
    // in between.
    if (generation)
        *generation = m_generation;
    std::vector<Subscription> found;
    for (const Subscription &subscription : m_subscriptions) {
        // An INSERT matches subscriptions to "*" and "INSERT" but not "UPDATE"; the comparison is
        // case-sensitive.
        const bool eventMatches = subscription.event == QLatin1String("*") || subscription.event == type;
        if (eventMatches && subscription.table == table && subscription.schema == schema)
            found.push_back(subscription);
    }
    return found;
}

quint64 SubscriptionRegistry::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

int SubscriptionRegistry::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_subscriptions.size());
}

} // namespace hl::localbackend
