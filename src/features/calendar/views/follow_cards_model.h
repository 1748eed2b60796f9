#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <optional>

namespace hl {

// One user in the follow search as drawn.
struct FollowCardRow
{
    QString id;
    QString userName;
    QString email;
    bool online = false;
    // The address of the user's picture; empty without one.
    QString avatarUrl;
    // None while the follow list loads or when it failed: a spinner stands in for the button.
    std::optional<bool> following;

    friend bool operator==(const FollowCardRow &, const FollowCardRow &) = default;
};

// The users the follow search shows, known by their ids.
class FollowCardsModel : public RowListModel<FollowCardRow>
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, EmailRole, OnlineRole, FollowStateRole, AvatarRole };
    // FollowStateRole: what the button shows.
    enum FollowState { Loading, NotFollowing, Following };

    explicit FollowCardsModel(QObject *parent = nullptr) : RowListModel(parent) {}

    // The users whose user name holds the query, case aside (an empty query keeps everyone), in the
    // list's order; `followed` is none while it loads.
    static QList<FollowCardRow> rowsOf(const QList<UserProfileModel> &users, const QString &query,
                                       const std::optional<QList<UserProfileModel>> &followed);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const FollowCardRow &row) const override { return row.id; }
};

} // namespace hl
