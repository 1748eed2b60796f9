/*
 * Finds people by user name or e-mail for the member search. searchSpaceMembers() fetches all
 * profiles and leaves the matching to memberSearchHits(), which needs no providers or network.
 */
#include "features/spaces/view_models/space_member_search.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/services/user_profile_lookup.h"

#include <memory>

namespace hl {

QList<UserProfileModel> memberSearchHits(const QList<UserProfileModel> &profiles, const QString &query,
                                         const QString &ownId)
{
    const QString wanted = query.toLower();
    QList<UserProfileModel> hits;
    for (const UserProfileModel &profile : profiles) {
        // An empty query is contained in every string, so it keeps everyone but `ownId`.
        if (profile.id != ownId &&
            (profile.userName.toLower().contains(wanted) || profile.email.toLower().contains(wanted)))
            hits.append(profile);
    }
    return hits;
}

QCoro::Task<QList<UserProfileModel>> searchSpaceMembers(ProviderContainer &providers, QString query)
{
    const std::optional<backend::User> user = currentUser(providers);
    // Checked before the fetch, so a signed-out search fails without requesting any profiles.
    if (!user)
        throw AppException(QStringLiteral("로그인이 필요합니다."));
    const QList<UserProfileModel> profiles = co_await fetchAllUserProfiles(providers);
    co_return memberSearchHits(profiles, query, user->id());
}

} // namespace hl
