#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The people a user may pick (collaborators, users to follow): every profile's public columns, never
// the secret ones, whoever asks.
class UserListRepository
{
public:
    explicit UserListRepository(backend::SupabaseClient &client);

    // Every profile but the one with `exceptUserId`, in the backend's order.
    QCoro::Task<QList<UserProfileModel>> fetchOtherUsers(QString exceptUserId) const;

    // The profiles of these users, in the order given; a user without a profile fails the call.
    QCoro::Task<QList<UserProfileModel>> fetchProfiles(QStringList userIds) const;

private:
    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<UserListRepository>> userListRepository;

} // namespace hl
