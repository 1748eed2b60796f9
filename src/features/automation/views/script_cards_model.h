#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <optional>

namespace hl {

class ProviderContainer;
class ProfileWatches;
struct CustomScriptModel;

// One card of the saved-scripts panel as drawn.
struct ScriptCardRow
{
    enum class Sharing { None, HiddenCode, ForkEdit };

    QString id;
    QString name;
    int cellCount = 0;
    // The signed-in user owns the script.
    bool own = false;
    bool canAdd = false;
    bool canView = false;
    // How another user's public script is shared; None for own and private scripts.
    Sharing sharing = Sharing::None;
    // The description as read, its Markdown marks dropped.
    QString description;
    // "MM-DD HH:MM" of the creation time as stored.
    QString createdText;
    QString ownerId;
    bool liked = false;
    qint64 likesCount = 0;
    qint64 usageCount = 0;

    static ScriptCardRow of(const CustomScriptModel &script, const std::optional<QString> &viewer);

    friend bool operator==(const ScriptCardRow &, const ScriptCardRow &) = default;
};

// The cards of the saved-scripts panel, known by their scripts' ids. The owner of another user's card
// is watched once the card is drawn; that owner's cards are drawn again when the profile changes.
class ScriptCardsModel : public RowListModel<ScriptCardRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CellCountRole,
        OwnRole,
        CanAddRole,
        CanViewRole,
        SharingRole,
        DescriptionRole,
        CreatedRole,
        LikedRole,
        LikesRole,
        UsageRole,
        // 0 while the owner's profile loads, 1 once it is there, 2 when it could not be had.
        OwnerStateRole,
        OwnerNameRole,
        OwnerEmailRole,
        // The upper-cased initial of the owner's name ("U" for none), or of the owner id when unknown.
        OwnerLetterRole,
    };

    explicit ScriptCardsModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const ScriptCardRow &row) const override;
    void ownerChanged(const QString &ownerId);

    ProfileWatches *m_owners;
};

} // namespace hl
