/*
 * Turns spaces into flat card rows and answers a list view's role queries from them. A row copies
 * what it shows of the space when it is built, so a changed space needs a new row, while the
 * owner's name, initial and picture are looked up in the profile watches at query time. When a
 * profile changes, the rows of that owner are announced as changed and the view asks again.
 */
#include "features/spaces/views/space_cards_model.h"

#include "base/state/provider_container.h"
#include "features/accounts/views/profile_watches.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_model.h"
#include "features/spaces/views/space_avatar.h"

namespace hl {

namespace {

// No id is a single character.
const QString creationCardKey = QStringLiteral("+");

// The upper-cased first character of the name, "U" for none.
QString ownerInitialOf(const QString &userName)
{
    return userName.isEmpty() ? QStringLiteral("U") : userName.left(1).toUpper();
}

} // namespace

SpaceCardRow SpaceCardRow::of(const SpaceModel &space, bool selected, bool mine)
{
    return {.id = space.id,
            .title = space.title,
            .description = space.description,
            .visibility = SpaceModel::visibilityLabel(space.visibility),
            .ownerId = space.ownerId,
            .failure = space.ingestionFailed() ? SpaceFileInfo::failedText : QString(),
            .selected = selected,
            .mine = mine};
}

// Leaves the id and the texts empty, so code that handles rows must test the creates flag first.
SpaceCardRow SpaceCardRow::creation()
{
    return {.creates = true};
}

SpaceCardsModel::SpaceCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent), m_owners(new ProfileWatches(providers, this))
{
    connect(m_owners, &ProfileWatches::changed, this, &SpaceCardsModel::ownerChanged);
}

QVariant SpaceCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const SpaceCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.title;
    case IdRole:
        return row.id;
    case CreatesRole:
        return row.creates;
    case DescriptionRole:
        return row.description;
    case VisibilityRole:
        return row.visibility;
    case SelectedRole:
        return row.selected;
    case MineRole:
        return row.mine;
    case FailureRole:
        return row.failure;
    case OwnerNameRole:
    case OwnerLetterRole:
    case OwnerPictureRole: {
        // The creation card has no owner id, so it must not reach the profile lookup.
        if (row.creates)
            return {};
        const AsyncValue<UserProfileModel> owner = m_owners->profileOf(row.ownerId);
        // A profile that is reloading or has failed gives nothing, even if it still holds an
        // earlier value.
        if (!owner.hasValue() || owner.hasError() || owner.isLoading())
            return {};
        if (role == OwnerNameRole)
            return owner.value().userName;
        if (role == OwnerLetterRole)
            return ownerInitialOf(owner.value().userName);
        return SpaceAvatar::pictureUrlOf(owner.value());
    }
    default:
        return {};
    }
}

// The creation row has no id to be known by and therefore gets a fixed key.
QString SpaceCardsModel::keyOf(const SpaceCardRow &row) const
{
    return row.creates ? creationCardKey : row.id;
}

// One owner can have several cards, so the scan goes on after a match. Just the owner roles are
// named, as the rest of the row does not depend on the profile.
void SpaceCardsModel::ownerChanged(const QString &ownerId)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (!rowAt(row).creates && rowAt(row).ownerId == ownerId)
            Q_EMIT dataChanged(index(row), index(row), {OwnerNameRole, OwnerLetterRole, OwnerPictureRole});
    }
}

} // namespace hl

#include "moc_space_cards_model.cpp"
