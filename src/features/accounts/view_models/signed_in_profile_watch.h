#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "features/accounts/models/user_profile_model.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace hl {

class ProviderContainer;

// Follows who is signed in and that user's profile; `changed` runs whenever either changes (not from
// the constructor). For a page that draws the signed-in user's profile.
class SignedInProfileWatch
{
public:
    SignedInProfileWatch(ProviderContainer &providers, std::function<void()> changed);

    // Empty while nobody is signed in.
    const QString &userId() const { return m_userId; }
    // The profile's state; loading while nobody is signed in.
    AsyncValue<UserProfileModel> profile() const;
    // Reads the profile again when its last read failed without giving one: the state goes through
    // loading to the new outcome, which `changed` reports. Never throws.
    QCoro::Task<void> readAgain();

private:
    void follow();

    ProviderContainer &m_providers;
    std::function<void()> m_changed;
    QString m_userId;
    Subscription m_auth;
    Subscription m_profile;
};

} // namespace hl
