#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"

#include <QString>

#include <memory>

// One user of the local backend, signed in on a client of its own, with a provider container whose
// repositories go through that client: a user's app, minus the windows.
class SignedInAccount
{
public:
    // Creates the auth user and signs in; the profile row is not made.
    explicit SignedInAccount(const QString &email);
    ~SignedInAccount();

    const QString &userId() const { return m_userId; }
    const QString &email() const { return m_email; }
    hl::backend::SupabaseClient &client() { return *m_client; }
    hl::ProviderContainer &providers() { return *m_providers; }
    hl::UserRepository &repository() { return m_repository; }

    // Writes the profile row a sign-up writes, with this user name.
    void createProfile(const QString &userName);
    // The own row as the backend hands it to its owner (secret columns included); empty when none.
    QJsonObject storedRow();

private:
    QString m_email;
    QString m_userId;
    std::unique_ptr<hl::backend::SupabaseClient> m_client;
    hl::UserRepository m_repository;
    std::unique_ptr<hl::ProviderContainer> m_providers;
};
