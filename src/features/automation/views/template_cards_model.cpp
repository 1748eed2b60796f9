#include "features/automation/views/template_cards_model.h"

#include "base/state/provider_container.h"
#include "base/time/iso_date_time_writer.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/automation/models/automation_template_model.h"
#include "ui/row_watches.h"

namespace hl {

namespace {

QString templateInitial(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("U") : text.left(1).toUpper();
}

} // namespace

TemplateCardRow TemplateCardRow::of(const AutomationTemplateModel &model,
                                    const std::optional<QString> &viewer)
{
    return {.id = model.id,
            .name = model.name,
            .nodeCount = model.nodeCount(),
            .own = viewer && *viewer == model.createdBy,
            .isPublic = model.isPublic,
            .description = model.description.value_or(QString()),
            .createdText = toStandardText(model.createdAt).mid(5, 11),
            .ownerId = model.createdBy,
            .liked = model.isLikedByCurrentUser,
            .likesCount = model.likesCount,
            .usageCount = model.usageCount};
}

TemplateCardsModel::TemplateCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent)
    , m_providers(providers)
    , m_owners(new RowWatches(
          [&providers](const QString &ownerId, std::function<void()> changed) {
              return providers.watch(userProfileProvider(ownerId), std::move(changed));
          },
          this))
{
    connect(m_owners, &RowWatches::changed, this, &TemplateCardsModel::ownerChanged);
}

QVariant TemplateCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TemplateCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.name;
    case IdRole:
        return row.id;
    case NodeCountRole:
        return row.nodeCount;
    case OwnRole:
        return row.own;
    case PublicRole:
        return row.isPublic;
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
            return state == 1 ? templateInitial(owner.value().userName) : templateInitial(row.ownerId);
        if (state != 1)
            return {};
        return role == OwnerNameRole ? owner.value().userName : owner.value().email;
    }
    default:
        return {};
    }
}

QString TemplateCardsModel::keyOf(const TemplateCardRow &row) const
{
    return row.id;
}

AsyncValue<UserProfileModel> TemplateCardsModel::ownerOf(const TemplateCardRow &row) const
{
    m_owners->watch(row.ownerId);
    return m_providers.read(userProfileProvider(row.ownerId));
}

void TemplateCardsModel::ownerChanged(const QString &ownerId)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).ownerId == ownerId)
            Q_EMIT dataChanged(index(row), index(row),
                               {OwnerStateRole, OwnerNameRole, OwnerEmailRole, OwnerLetterRole});
    }
}

} // namespace hl
