#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QString>

#include <memory>

namespace hl::test {

// One member of the local backend signed in on a client of its own, with a provider container over it.
class BoardUser
{
public:
    explicit BoardUser(const QString &name);
    ~BoardUser();

    BoardUser(const BoardUser &) = delete;
    BoardUser &operator=(const BoardUser &) = delete;

    const QString &id() const { return m_id; }
    // An access token of this user for raw REST requests.
    QString token() const;
    backend::SupabaseClient &client() { return *m_client; }
    ProviderContainer &providers() { return *m_providers; }

private:
    QString m_id;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_providers;
};

} // namespace hl::test
