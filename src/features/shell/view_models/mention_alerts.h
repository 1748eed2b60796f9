#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "features/mentions/models/mention_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// Turns every mention of the user that arrives while it lives into a desktop notification ("새로운
// 멘션!", about a second later). The list found when it starts, and every list before the stream has
// loaded, is never announced; each mention is announced once.
class MentionAlerts : public QObject
{
    Q_OBJECT
public:
    static const QString title;

    MentionAlerts(ProviderContainer &providers, const QString &userId, QObject *parent = nullptr);

    // The mentions of `current` whose id `previous` does not hold, in `current`'s order.
    static QList<MentionModel> newMentions(const QList<MentionModel> &previous,
                                           const QList<MentionModel> &current);
    // "<sender>님이 <receiver>님을 멘션했습니다."
    static QString body(const QString &senderName, const QString &receiverName);

private:
    void onMentionsChanged(const AsyncValue<QList<MentionModel>> &next);
    static QCoro::Task<void> announce(ProviderContainer &providers, MentionModel mention);

    ProviderContainer &m_providers;
    QString m_userId;
    AsyncValue<QList<MentionModel>> m_previous;
    Subscription m_watch;
};

} // namespace hl
