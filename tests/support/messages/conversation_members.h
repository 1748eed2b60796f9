#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QString>

#include <memory>

namespace hl::test {

// A member of the local backend signed in on a backend client and a provider container of their own,
// as their own copy of the app would be: the account name@example.com with the profile `name`.
struct Member
{
    explicit Member(const QString &name);
    ~Member();

    QString id;
    QString email;
    std::unique_ptr<backend::SupabaseClient> client;
    // Goes before the client it builds on.
    std::unique_ptr<ProviderContainer> providers;
};

// A conversation between the two, opened as the backend opens rooms (outside the clients); its id.
QString openRoom(const Member &first, const Member &second);

// The room's read mark of `who`, as the database holds it (null when there is none).
QString readMark(const QString &roomId, const QString &who);

} // namespace hl::test
