/*
 * Keeps two subscriptions, one on the auth state and one on the current user's profile, and passes
 * their changes on through one callback. follow() moves the profile subscription when the user id
 * changes; profile() and readAgain() work on the id it last stored.
 */
#include "features/accounts/view_models/signed_in_profile_watch.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"

namespace hl {

SignedInProfileWatch::SignedInProfileWatch(ProviderContainer &providers, std::function<void()> changed)
    : m_providers(providers), m_changed(std::move(changed))
{
    m_auth = m_providers.watch(authStateProvider, [this] {
        // Runs before the callback, which then already sees the new user's id and profile.
        follow();
        m_changed();
    });
    follow();
}

AsyncValue<UserProfileModel> SignedInProfileWatch::profile() const
{
    if (m_userId.isEmpty())
        return AsyncValue<UserProfileModel>::loading();
    return m_providers.read(usersProvider(m_userId));
}

QCoro::Task<void> SignedInProfileWatch::readAgain()
{
    if (m_userId.isEmpty())
        co_return;
    const AsyncValue<UserProfileModel> held = profile();
    if (!held.hasError() || held.hasValue())
        co_return;
    co_await m_providers.notifier(usersProvider(m_userId))->refreshProfile();
}

void SignedInProfileWatch::follow()
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    const std::optional<backend::User> user =
        auth.hasValue() && !auth.hasError() ? auth.value() : std::optional<backend::User>();
    const QString userId = user ? user->id() : QString();
    // Nothing to move when the id is the same and its subscription is active, or when nobody was
    // signed in and nobody is now.
    if (userId == m_userId && (m_profile.isActive() || m_userId.isEmpty()))
        return;
    m_userId = userId;
    m_profile.reset();
    if (!m_userId.isEmpty())
        m_profile = m_providers.watch(usersProvider(m_userId), [this] { m_changed(); });
}

} // namespace hl
