#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <optional>

namespace hl {

class ProviderContainer;
class ProfileWatches;
struct AutomationTemplateModel;

// One card of the template browser as drawn.
struct TemplateCardRow
{
    QString id;
    QString name;
    int nodeCount = 0;
    // The signed-in user made the template.
    bool own = false;
    bool isPublic = false;
    // The description as read, its Markdown marks dropped.
    QString description;
    // "MM-dd HH:mm" of the creation time as stored.
    QString createdText;
    QString ownerId;
    bool liked = false;
    qint64 likesCount = 0;
    qint64 usageCount = 0;

    static TemplateCardRow of(const AutomationTemplateModel &model, const std::optional<QString> &viewer);

    friend bool operator==(const TemplateCardRow &, const TemplateCardRow &) = default;
};

// The cards of one tab of the template browser, known by their templates' ids. Another user's card
// watches its owner's profile once drawn, and is drawn again when the profile arrives.
class TemplateCardsModel : public RowListModel<TemplateCardRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NodeCountRole,
        OwnRole,
        PublicRole,
        DescriptionRole,
        CreatedRole,
        LikedRole,
        LikesRole,
        UsageRole,
        // 0 while the owner's profile loads, 1 once it is there, 2 when it could not be had.
        OwnerStateRole,
        OwnerNameRole,
        OwnerEmailRole,
        OwnerLetterRole,
    };

    explicit TemplateCardsModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const TemplateCardRow &row) const override;
    void ownerChanged(const QString &ownerId);

    ProfileWatches *m_owners;
};

} // namespace hl
