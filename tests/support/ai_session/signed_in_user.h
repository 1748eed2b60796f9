#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QString>

#include <memory>

namespace hl::test {

// One user of the local backend, signed in on a client of its own, with a provider container over
// that client: a user's app, minus the windows.
class SignedInUser
{
public:
    // Creates the auth user and its profile row, and signs in.
    explicit SignedInUser(const QString &email);
    ~SignedInUser();

    const QString &userId() const { return m_userId; }
    backend::SupabaseClient &client() { return *m_client; }
    ProviderContainer &providers() { return *m_providers; }
    QString accessToken() const;

    // A space of this user; gives its id. The storage folder follows the backend's naming rule.
    QString createSpace(const QString &title);
    QString storageIdOf(const QString &spaceId) const;

private:
    QString m_userId;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_providers;
};

} // namespace hl::test
