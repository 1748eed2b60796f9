/*
 * Turns posts into rows ready to draw and serves them to the card delegate by role.
 * BoardCardRow::of() fixes everything known from the post itself, while the author's name and
 * picture are looked up only when data() is asked for them, which also starts the watch on that
 * profile. When a profile changes, authorChanged() reports the rows of that author, and the view
 * asks again.
 */
#include "features/board/views/board_cards_model.h"

#include "base/state/provider_container.h"
#include "features/accounts/views/profile_watches.h"
#include "features/board/models/board_image_address.h"
#include "features/board/models/board_model.h"
#include "features/board/models/time_utils.h"
#include "features/board/view_models/board_image_origin.h"

namespace hl {

BoardCardRow BoardCardRow::of(const BoardModel &post, const QSet<QString> &likedIds, const QDateTime &now)
{
    const QString id = post.id.value_or(QString());
    // An anonymous post gets no authorId even if its creator is known, which keeps data() from
    // loading the profile. The alias is filled in for each row but is read only where authorId is
    // empty.
    return {.id = id,
            .boardName = post.boardName,
            .title = post.title,
            .firstText = post.firstText(),
            .timeText = TimeUtils::getDetailedTime(post.createdAt, post.updatedAt, now),
            .authorId = post.isAnonymous ? std::nullopt : post.creatorId,
            .alias = post.authorLabel(QString()),
            .liked = likedIds.contains(id),
            .likeCount = post.likeCount,
            .commentCount = post.commentCount,
            .mine = post.isMine};
}

BoardCardsModel::BoardCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent), m_providers(providers), m_authors(new ProfileWatches(providers, this))
{
    connect(m_authors, &ProfileWatches::changed, this, &BoardCardsModel::authorChanged);
}

QVariant BoardCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const BoardCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case IdRole:
        return row.id;
    case BoardNameRole:
        return row.boardName;
    case FirstTextRole:
        return row.firstText;
    case TimeRole:
        return row.timeText;
    case LikedRole:
        return row.liked;
    case LikeCountRole:
        return row.likeCount;
    case CommentCountRole:
        return row.commentCount;
    case MineRole:
        return row.mine;
    case AuthorRole:
    case AvatarRole: {
        // Without an author id the alias serves as the name and there is no picture, so the
        // profiles are not touched.
        if (!row.authorId)
            return role == AuthorRole ? QVariant(row.alias) : QVariant();
        const AsyncValue<UserProfileModel> author = m_authors->profileOf(*row.authorId);
        // A profile that is loading counts as absent even if it holds an earlier value. The
        // invalid QVariant tells the delegate to leave the name's place empty, which an empty
        // string would not.
        if (!author.hasValue() || author.hasError() || author.isLoading())
            return {};
        const UserProfileModel &profile = author.value();
        if (role == AuthorRole)
            return profile.userName;
        // Both the flag and the address are needed; with either missing, the delegate gets no
        // address and draws its figure.
        if (!profile.hasAvatar || !profile.avatarUrl)
            return {};
        return drawableImageAddress(*profile.avatarUrl, m_providers.read(boardImageOrigin));
    }
    default:
        return {};
    }
}

QString BoardCardsModel::keyOf(const BoardCardRow &row) const
{
    return row.id;
}

void BoardCardsModel::authorChanged(const QString &authorId)
{
    // All rows are checked, since one author may have several cards. Anonymous rows hold no id and
    // so never match, and naming just the two roles tells views that the rest of the row is
    // unchanged.
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).authorId == authorId)
            Q_EMIT dataChanged(index(row), index(row), {AuthorRole, AvatarRole});
    }
}

} // namespace hl

#include "moc_board_cards_model.cpp"
