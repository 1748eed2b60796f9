#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/notes/models/merge_request_model.h"
#include "ui/row_list_model.h"

namespace hl {

class ProviderContainer;
class RowWatches;

// The merge requests of a list, known by their ids. Each requester is watched once a request of
// theirs is drawn; the requests of a requester whose profile changes are drawn again.
class MergeRequestListModel : public RowListModel<MergeRequestModel>
{
    Q_OBJECT
public:
    enum class Requester { Loading, Failed, Known };
    enum Role {
        IdRole = Qt::UserRole + 1,
        DescriptionRole,
        StatusRole,
        // A Requester: how far the requester's profile is.
        RequesterRole,
        RequesterNameRole,
        RequesterEmailRole,
        // The address of the requester's picture when it is on the web, else nothing.
        RequesterPictureRole,
    };

    explicit MergeRequestListModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const MergeRequestModel &request) const override;
    AsyncValue<UserProfileModel> requesterOf(const MergeRequestModel &request) const;
    void requesterChanged(const QString &userId);

    ProviderContainer &m_providers;
    RowWatches *m_requesters;
};

} // namespace hl
