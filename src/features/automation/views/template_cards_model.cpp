#include "features/automation/views/template_cards_model.h"

#include "base/state/provider_container.h"
#include "base/time/iso_date_time_writer.h"
#include "features/accounts/views/profile_watches.h"
#include "features/automation/models/automation_template_model.h"
#include "ui/markdown_plain_text.h"

namespace hl {

TemplateCardRow TemplateCardRow::of(const AutomationTemplateModel &model,
                                    const std::optional<QString> &viewer)
{
    return {.id = model.id,
            .name = model.name,
            .nodeCount = model.nodeCount(),
            .own = viewer && *viewer == model.createdBy,
            .isPublic = model.isPublic,
            .description = markdownPlainText(model.description.value_or(QString())),
            .createdText = toStandardText(model.createdAt).mid(5, 11),
            .ownerId = model.createdBy,
            .liked = model.isLikedByCurrentUser,
            .likesCount = model.likesCount,
            .usageCount = model.usageCount};
}

TemplateCardsModel::TemplateCardsModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent), m_owners(new ProfileWatches(providers, this))
{
    connect(m_owners, &ProfileWatches::changed, this, &TemplateCardsModel::ownerChanged);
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

QString TemplateCardsModel::keyOf(const TemplateCardRow &row) const
{
    return row.id;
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
