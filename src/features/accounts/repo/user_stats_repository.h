#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_stats.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <memory>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Counts a user's rows on the server; only the numbers travel. Failures are thrown.
class UserStatsRepository
{
public:
    explicit UserStatsRepository(backend::SupabaseClient &client);

    QCoro::Task<UserStats> countsOf(QString userId) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<UserStatsRepository>> userStatsRepo;

} // namespace hl
