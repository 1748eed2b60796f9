/*
 * Serves merge requests as rows and joins each with its requester's profile, which is read from
 * userProfileProvider on demand and not stored in the row. Asking data() for a requester role also
 * registers a watch on that user through m_requesters. When the profile changes, the watch leads
 * to requesterChanged(), which announces the affected rows so that the view asks for them again.
 */
#include "features/collab/views/merge_request_list_model.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/person_avatar.h"
#include "ui/row_watches.h"

namespace hl {

MergeRequestListModel::MergeRequestListModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent)
    , m_providers(providers)
    , m_requesters(new RowWatches(
          [&providers](const QString &userId, std::function<void()> changed) {
              // The container is captured by reference and used for each new watch, so it must
              // outlive the model.
              return providers.watch(userProfileProvider(userId), std::move(changed));
          },
          this))
{
    connect(m_requesters, &RowWatches::changed, this, &MergeRequestListModel::requesterChanged);
}

QVariant MergeRequestListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const MergeRequestModel &request = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return request.title;
    case Qt::ToolTipRole:
        return QString(request.title + u'\n' + request.description);
    case IdRole:
        return request.id;
    case DescriptionRole:
        return request.description;
    case StatusRole:
        return request.status;
    case RequesterRole:
    case RequesterNameRole:
    case RequesterEmailRole:
    case RequesterPictureRole: {
        // The title and the other plain roles return without coming here, so they start no watch.
        // Any of the four requester roles does.
        const AsyncValue<UserProfileModel> requester = requesterOf(request);
        if (role == RequesterRole) {
            if (requester.hasError())
                return int(Requester::Failed);
            return int(requester.hasValue() ? Requester::Known : Requester::Loading);
        }
        // Name, e-mail and picture are empty both while loading and after an error; only
        // RequesterRole tells the two apart.
        if (requester.hasError() || !requester.hasValue())
            return {};
        if (role == RequesterNameRole)
            return requester.value().userName;
        if (role == RequesterEmailRole)
            return requester.value().email;
        return PersonAvatar::pictureSourceOf(requester.value());
    }
    default:
        return {};
    }
}

QString MergeRequestListModel::keyOf(const MergeRequestModel &request) const
{
    return request.id;
}

AsyncValue<UserProfileModel> MergeRequestListModel::requesterOf(const MergeRequestModel &request) const
{
    // This runs on every read of a requester role, so watch() gets the same user again and again
    // and has to cope with repeats.
    m_requesters->watch(request.creatorId);
    return m_providers.read(userProfileProvider(request.creatorId));
}

void MergeRequestListModel::requesterChanged(const QString &userId)
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(userId));
    if (profile.hasError())
        printWarning(QStringLiteral("Error loading user: ") + errorText(profile.error()));
    // One user may have made several requests, so the loop doesn't stop at the first match: with
    // rows by A, B and A, a change of A announces rows 0 and 2. Naming the roles tells the view
    // that the title and status are unchanged.
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).creatorId == userId)
            Q_EMIT dataChanged(index(row), index(row),
                               {RequesterRole, RequesterNameRole, RequesterEmailRole, RequesterPictureRole});
    }
}

} // namespace hl

#include "moc_merge_request_list_model.cpp"
