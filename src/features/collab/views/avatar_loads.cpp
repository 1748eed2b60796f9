/*
 * Hands out pictures from a cache keyed by address and starts a background load on the first
 * request, announcing its arrival by signal so that the caller can ask again.
 */
#include "features/collab/views/avatar_loads.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/spawn_shown.h"

#include <QPointer>

#include <QCoroTask>

namespace hl {

AvatarLoads::AvatarLoads(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
}

QImage AvatarLoads::picture(const QString &userId, const QString &url)
{
    // Tests what was asked, not what arrived: calls during a load, or after a failed one, get a
    // null image and start no second load.
    if (m_asked.contains(url))
        return m_pictures.value(url);
    m_asked.insert(url);
    auto load = [](QPointer<AvatarLoads> self, UserViewModel *profile, QString userId,
                   QString url) -> QCoro::Task<void> {
        const QByteArray bytes = co_await profile->loadAvatar(QUrl(url));
        QImage picture;
        // The list may be gone after the await, so the pointer is tested before any member is
        // touched.
        if (!self || !picture.loadFromData(bytes))
            co_return;
        // Stored before the signal, so a slot that calls picture() at once finds it.
        self->m_pictures.insert(url, picture);
        Q_EMIT self->loaded(userId);
    };
    // A picture that does not come leaves the initials: nothing for the user to act on, so only the log.
    spawn(nullptr, load(QPointer<AvatarLoads>(this), m_providers.notifier(usersProvider(userId)), userId, url),
          QStringLiteral("Error loading avatar: "));
    return {};
}

} // namespace hl

#include "moc_avatar_loads.cpp"
