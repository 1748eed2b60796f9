#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QString>

#include <memory>

namespace hl::test {

// One user of the local backend with a profile row, signed in on a client of their own, with a
// provider container over that client whose environment manager is the test program's shared one.
class RunUser
{
public:
    // `name` gives the user name and the address name@example.com.
    explicit RunUser(const QString &name);
    ~RunUser();

    RunUser(const RunUser &) = delete;
    RunUser &operator=(const RunUser &) = delete;

    const QString &id() const { return m_id; }
    ProviderContainer &providers() { return *m_providers; }

private:
    QString m_id;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_providers;
};

} // namespace hl::test
