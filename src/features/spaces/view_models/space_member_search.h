#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// The profiles a member search finds: everyone but `ownId` whose user name or e-mail holds the query,
// ignoring case. The query is used as typed; profiles keep their order.
QList<UserProfileModel> memberSearchHits(const QList<UserProfileModel> &profiles, const QString &query,
                                         const QString &ownId);

// Searches every profile for members of a space, as the signed-in user of `providers`; fails when
// nobody is signed in or the profiles cannot be read.
QCoro::Task<QList<UserProfileModel>> searchSpaceMembers(ProviderContainer &providers, QString query);

} // namespace hl
