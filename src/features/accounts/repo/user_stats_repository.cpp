/*
 * Counts a user's rows in three tables, matching on the creator column, and gathers the numbers in
 * one UserStats. The client is held by a guarded pointer and not owned.
 */
#include "features/accounts/repo/user_stats_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/rest_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

namespace hl {

namespace {

QCoro::Task<qint64> countRows(backend::SupabaseClient &client, QString table, QString userId)
{
    backend::RestQuery query = client.from(table).select(QStringLiteral("id"));
    query.eq(QStringLiteral("creator_id"), userId);
    co_return co_await query.count();
}

} // namespace

UserStatsRepository::UserStatsRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &UserStatsRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::Task<UserStats> UserStatsRepository::countsOf(QString userId) const
{
    // The tables are read as their author: each counts the user's own rows, anonymous ones included.
    UserStats stats;
    // The counts run one after another, and client() is tested again before each, since the client
    // may go during a wait. The first failure ends the whole call, so no partly filled result is
    // returned: 5 posts counted and then a failed comment count give only the exception.
    stats.postCount = co_await countRows(client(), QStringLiteral("boards"), userId);
    stats.commentCount = co_await countRows(client(), QStringLiteral("comments"), userId);
    stats.mergeRequestCount = co_await countRows(client(), QStringLiteral("merge_requests"), userId);
    co_return stats;
}

const Provider<std::shared_ptr<UserStatsRepository>> userStatsRepo{[](Ref &ref) {
    return std::make_shared<UserStatsRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
