#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"
#include "features/spaces/repo/spaces_repository.h"

#include <QString>

#include <memory>

namespace hl::test {

// The row a test space starts from.
struct TestSpace
{
    QString title;
    QString visibility = QStringLiteral("private");
    QString category = QStringLiteral("기타");
    QString description;
};

// One user of the local backend with a profile row, signed in on a client of their own, with the
// spaces repository and a provider container over that client.
class SpacesUser
{
public:
    // `name` gives the user name and the address name@example.com.
    explicit SpacesUser(const QString &name);
    ~SpacesUser();

    SpacesUser(const SpacesUser &) = delete;
    SpacesUser &operator=(const SpacesUser &) = delete;

    const QString &id() const { return m_id; }
    backend::SupabaseClient &client() { return *m_client; }
    SpacesRepository &repository() { return *m_repository; }
    ProviderContainer &providers() { return *m_providers; }

    // A space of this user, written as the creation dialog writes it; returns its id.
    QString createSpace(const TestSpace &space);
    // The storage folder id of one of this user's spaces.
    QString storageIdOf(const QString &spaceId);
    // An uploaded file of the space: its object and its row, "processed".
    void addFile(const QString &spaceId, const QString &fileId, const QString &fileName);

private:
    QString m_id;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::shared_ptr<SpacesRepository> m_repository;
    std::unique_ptr<ProviderContainer> m_providers;
    int m_spaces = 0;
};

} // namespace hl::test
