/*
 * Reads public user profiles from the users table, either everyone but one user or a given set of
 * ids. Both methods throw when the client no longer exists, and both select only the columns
 * publicSelection gives.
 */
#include "features/calendar/repo/user_list_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/all_rows.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "features/accounts/models/user_columns.h"

#include <QHash>
#include <QJsonArray>

namespace hl {

UserListRepository::UserListRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<QList<UserProfileModel>> UserListRepository::fetchOtherUsers(QString exceptUserId) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    const QJsonArray rows =
        co_await backend::readAllRows(m_client->from(QStringLiteral("users"))
                                          .select(user_columns::publicSelection())
                                          .order(QStringLiteral("user_name"))
                                          .order(QStringLiteral("id")));
    QList<UserProfileModel> users;
    for (const QJsonValue &row : rows) {
        UserProfileModel user = UserProfileModel::fromJson(row.toObject());
        // The excluded user is dropped here rather than in the query, so an id that matches nobody
        // leaves the list whole.
        if (user.id != exceptUserId)
            users.append(std::move(user));
    }
    co_return users;
}

QCoro::Task<QList<UserProfileModel>> UserListRepository::fetchProfiles(QStringList userIds) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    if (userIds.isEmpty())
        co_return QList<UserProfileModel>();
    const QJsonArray rows =
        co_await m_client->from(QStringLiteral("users"))
            .select(user_columns::publicSelection())
            .inFilter(QStringLiteral("id"), QVariantList(userIds.cbegin(), userIds.cend()));
    // The query sets no order, so profiles are keyed by id and then laid out in the order of
    // userIds. Asking for b, a, b gives three profiles in that order.
    QHash<QString, UserProfileModel> byId;
    for (const QJsonValue &row : rows) {
        UserProfileModel user = UserProfileModel::fromJson(row.toObject());
        byId.insert(user.id, std::move(user));
    }
    QList<UserProfileModel> users;
    for (const QString &id : userIds) {
        // One missing id fails the whole call, so a returned list has exactly one entry per
        // requested id.
        if (!byId.contains(id))
            throw AppException(QStringLiteral("No profile for user ") + id);
        users.append(byId.value(id));
    }
    co_return users;
}

const Provider<std::shared_ptr<UserListRepository>> userListRepository{[](Ref &ref) {
    return std::make_shared<UserListRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
