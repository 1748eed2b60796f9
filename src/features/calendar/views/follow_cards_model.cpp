/*
 * Turns the found users into card rows and hands their values out by role. Filtering and the
 * follow state are settled when the rows are built; reading a role only looks them up.
 */
#include "features/calendar/views/follow_cards_model.h"

#include <QSet>

namespace hl {

QList<FollowCardRow> FollowCardsModel::rowsOf(const QList<UserProfileModel> &users, const QString &query,
                                              const std::optional<QList<UserProfileModel>> &followed)
{
    // A set makes the test for each user a quick lookup instead of a walk through the followed
    // list.
    QSet<QString> followedIds;
    if (followed) {
        for (const UserProfileModel &user : *followed)
            followedIds.insert(user.id);
    }
    QList<FollowCardRow> rows;
    for (const UserProfileModel &user : users) {
        // Only the user name is searched, at any position; an empty query matches everyone.
        if (!user.userName.contains(query, Qt::CaseInsensitive))
            continue;
        // A missing follow list leaves the state unset, while an empty one makes it false for each
        // user. A picture address is passed on only if the user is marked as having a picture.
        rows.append(
            {.id = user.id,
             .userName = user.userName,
             .email = user.email,
             .online = user.isOnline,
             .avatarUrl = user.hasAvatar ? user.avatarUrl.value_or(QString()) : QString(),
             .following = followed ? std::optional<bool>(followedIds.contains(user.id)) : std::nullopt});
    }
    return rows;
}

QVariant FollowCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const FollowCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.userName;
    case IdRole:
        return row.id;
    case EmailRole:
        return row.email;
    case OnlineRole:
        return row.online;
    case AvatarRole:
        return row.avatarUrl;
    case FollowStateRole:
        // The unset state is tested first, because an empty optional must not be dereferenced.
        return !row.following ? Loading : *row.following ? Following : NotFollowing;
    default:
        return {};
    }
}

} // namespace hl

#include "moc_follow_cards_model.cpp"
