#include "features/automation/views/script_cards_model.h"

#include "base/state/provider_container.h"
#include "base/time/iso_date_time_writer.h"
#include "features/accounts/views/profile_watches.h"
#include "features/automation/models/custom_script_model.h"
#include "ui/markdown_plain_text.h"

namespace hl {

namespace {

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
            .description = markdownPlainText(script.description.value_or(QString())),
            .createdText = toStandardText(script.createdAt).mid(5, 11),
            .ownerId = script.userId,
            .liked = script.isLikedByCurrentUser,
            .likesCount = script.likesCount,
            .usageCount = script.usageCount};
}

ScriptCardsModel::ScriptCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent), m_owners(new ProfileWatches(providers, this))
{
    connect(m_owners, &ProfileWatches::changed, this, &ScriptCardsModel::ownerChanged);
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
        const OwnerField field = role == OwnerStateRole   ? OwnerField::State
                                 : role == OwnerNameRole  ? OwnerField::Name
                                 : role == OwnerEmailRole ? OwnerField::Email
                                                          : OwnerField::Letter;
        return ownerFieldOf(m_owners->profileOf(row.ownerId), field, row.ownerId);
    }
    default:
        return {};
    }
}

QString ScriptCardsModel::keyOf(const ScriptCardRow &row) const
{
    return row.id;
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
