/*
 * Gets a user's counters from the stats repository, keyed by user id; the repository is read for
 * the computation, not watched.
 */
#include "features/accounts/view_models/user_stats_provider.h"

#include "features/accounts/repo/user_stats_repository.h"

namespace hl {

const FutureProviderFamily<UserStats, QString> userStatsProvider{
    [](Ref &ref, QString userId) -> QCoro::Task<UserStats> {
        const std::shared_ptr<UserStatsRepository> repository = ref.read(userStatsRepo);
        co_return co_await repository->countsOf(userId);
    }};

} // namespace hl
