/*
 * Compares each state of the user's mention stream with the one before it and schedules a
 * notification for each mention whose id is new. The watch made in the constructor feeds
 * onMentionsChanged(), which keeps the last state in m_previous and starts a separate announce()
 * for each new mention. That coroutine looks up both users' names before it schedules anything.
 */
#include "features/shell/view_models/mention_alerts.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/services/user_profile_lookup.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "notify/notification_service.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <optional>

namespace hl {

namespace {

bool isLoadedList(const AsyncValue<QList<MentionModel>> &state)
{
    return !state.isLoading() && !state.hasError() && state.hasValue();
}

} // namespace

const QString MentionAlerts::title = QStringLiteral("새로운 멘션!");

MentionAlerts::MentionAlerts(ProviderContainer &providers, const QString &userId, QObject *parent)
    : QObject(parent), m_providers(providers), m_userId(userId)
{
    m_watch =
        providers.watch(mentionStreamProvider(m_userId),
                        [this](const AsyncValue<QList<MentionModel>> &next) { onMentionsChanged(next); });
    // A stream that has already loaded is compared with the list found here.
    m_previous = providers.read(mentionStreamProvider(m_userId));
}

// Compares ids only, so an edited mention with a known id does not count as new. Previous ids a, b
// and current ids b, c, d give c, d.
QList<MentionModel> MentionAlerts::newMentions(const QList<MentionModel> &previous,
                                               const QList<MentionModel> &current)
{
    QSet<QString> known;
    for (const MentionModel &mention : previous)
        known.insert(mention.id);
    QList<MentionModel> arrived;
    for (const MentionModel &mention : current) {
        if (!known.contains(mention.id))
            arrived.append(mention);
    }
    return arrived;
}

QString MentionAlerts::body(const QString &senderName, const QString &receiverName)
{
    return senderName + QStringLiteral("님이 ") + receiverName + QStringLiteral("님을 멘션했습니다.");
}

void MentionAlerts::onMentionsChanged(const AsyncValue<QList<MentionModel>> &next)
{
    const AsyncValue<QList<MentionModel>> previous = m_previous;
    // Stored before the check below, so a loading or failed state becomes the previous one too.
    // The first list after such a state is only a baseline and announces nothing.
    m_previous = next;
    if (!isLoadedList(previous) || !isLoadedList(next))
        return;
    // Each is handled on its own; none waits for another.
    for (const MentionModel &mention : newMentions(previous.value(), next.value()))
        spawn(announce(m_providers, mention), QStringLiteral("Mention notification failed: "));
}

// Static, with the mention taken by value: the coroutine touches no member and keeps its own copy,
// so it can outlive the MentionAlerts that started it.
QCoro::Task<void> MentionAlerts::announce(ProviderContainer &providers, MentionModel mention)
{
    // The container may go while a lookup waits (the app quitting): checked after each.
    const QPointer<ProviderContainer> alive(&providers);
    const std::optional<UserProfileModel> sender = co_await findUserProfile(providers, mention.fromUserId);
    // Without a profile there is no name for the text, so the mention is dropped silently.
    if (!sender || !alive)
        co_return;
    const std::optional<UserProfileModel> receiver = co_await findUserProfile(providers, mention.toUserId);
    if (!receiver || !alive)
        co_return;
    co_await providers.read(notificationServiceProvider)
        ->scheduleAppointmentNotification(body(sender->userName, receiver->userName), mention.id,
                                          QDateTime::currentDateTime().addSecs(1), title,
                                          std::chrono::milliseconds::zero());
}

} // namespace hl

#include "moc_mention_alerts.cpp"
