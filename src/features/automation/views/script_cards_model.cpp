#include "features/automation/views/script_cards_model.h"

#include "base/state/provider_container.h"
#include "base/time/iso_date_time_writer.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/automation/models/custom_script_model.h"
#include "ui/row_watches.h"

namespace hl {

namespace {

QString initialOf(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("U") : text.left(1).toUpper();
}

ScriptCardRow::Sharing sharingOf(const CustomScriptModel &script, bool own)
{
    if (own || !script.isPublic)
        return ScriptCardRow::Sharing::None;
    return script.shareLevel == ScriptAccess::viewOnlyLevel ? ScriptCardRow::Sharing::HiddenCode
                                                            : ScriptCardRow::Sharing::ForkEdit;
}

} // namespace

ScriptCardRow ScriptCardRow::of(const CustomScriptModel &script, const std::optional<QString> &viewer)
{
    const bool own = script.access().isOwnedBy(viewer);
    return {.id = script.id,
            .name = script.name,
            .cellCount = int(script.customScriptCells.size()),
            .own = own,
            .canAdd = script.canAddToScenario(viewer),
            .canView = script.canViewCode(viewer),
            .sharing = sharingOf(script, own),
            .description = script.description.value_or(QString()),
            .createdText = toStandardText(script.createdAt).mid(5, 11),
            .ownerId = script.userId,
            .liked = script.isLikedByCurrentUser,
            .likesCount = script.likesCount,
            .usageCount = script.usageCount};
}

ScriptCardsModel::ScriptCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent)
    , m_providers(providers)
    , m_owners(new RowWatches(
          [&providers](const QString &ownerId, std::function<void()> changed) {
              return providers.watch(userProfileProvider(ownerId), std::move(changed));
          },
          this))
{
    connect(m_owners, &RowWatches::changed, this, &ScriptCardsModel::ownerChanged);
}

QVariant ScriptCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ScriptCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.name;
    case IdRole:
        return row.id;
    case CellCountRole:
        return row.cellCount;
    case OwnRole:
        return row.own;
    case CanAddRole:
        return row.canAdd;
    case CanViewRole:
        return row.canView;
    case SharingRole:
        return int(row.sharing);
    case DescriptionRole:
        return row.description;
    case CreatedRole:
        return row.createdText;
    case LikedRole:
        return row.liked;
    case LikesRole:
        return row.likesCount;
    case UsageRole:
        return row.usageCount;
    case OwnerStateRole:
    case OwnerNameRole:
    case OwnerEmailRole:
    case OwnerLetterRole: {
        if (row.own)
            return {};
        const AsyncValue<UserProfileModel> owner = ownerOf(row);
        const int state = owner.hasError() ? 2 : (owner.hasValue() && !owner.isLoading() ? 1 : 0);
        if (role == OwnerStateRole)
            return state;
        if (role == OwnerLetterRole)
            return state == 1 ? initialOf(owner.value().userName) : initialOf(row.ownerId);
        if (state != 1)
            return {};
        return role == OwnerNameRole ? owner.value().userName : owner.value().email;
    }
    default:
        return {};
    }
}

QString ScriptCardsModel::keyOf(const ScriptCardRow &row) const
{
    return row.id;
}

AsyncValue<UserProfileModel> ScriptCardsModel::ownerOf(const ScriptCardRow &row) const
{
    m_owners->watch(row.ownerId);
    return m_providers.read(userProfileProvider(row.ownerId));
}

void ScriptCardsModel::ownerChanged(const QString &ownerId)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).ownerId == ownerId)
            Q_EMIT dataChanged(index(row), index(row),
                               {OwnerStateRole, OwnerNameRole, OwnerEmailRole, OwnerLetterRole});
    }
}

} // namespace hl
