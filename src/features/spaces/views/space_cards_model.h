#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

namespace hl {

class ProviderContainer;
class ProfileWatches;
struct SpaceModel;

// One card of a picker tab as drawn: a space, or the card that asks for a new one.
struct SpaceCardRow
{
    // The creation card, first on the user's own tab.
    bool creates = false;
    QString id;
    QString title;
    QString description;
    // "비공개", "멤버만", "공개" or nothing.
    QString visibility;
    QString ownerId;
    // "처리 실패" when none of the space's files could be processed, else nothing.
    QString failure;
    bool selected = false;
    // The signed-in user owns the space.
    bool mine = false;

    static SpaceCardRow of(const SpaceModel &space, bool selected, bool mine);
    static SpaceCardRow creation();

    friend bool operator==(const SpaceCardRow &, const SpaceCardRow &) = default;
};

// The cards of one picker tab, known by their spaces' ids. Each card's owner is watched once a card
// of theirs is drawn; the cards of an owner whose profile changes are drawn again.
class SpaceCardsModel : public RowListModel<SpaceCardRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CreatesRole,
        DescriptionRole,
        VisibilityRole,
        SelectedRole,
        MineRole,
        FailureRole,
        // The owner's user name once the profile is loaded, else nothing (a spinner stands in).
        OwnerNameRole,
        // The upper-cased initial of the owner's name ("U" for none), once the profile is loaded.
        OwnerLetterRole,
        // The address of the owner's picture that may be shown, or nothing.
        OwnerPictureRole,
    };

    explicit SpaceCardsModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const SpaceCardRow &row) const override;
    void ownerChanged(const QString &ownerId);

    ProfileWatches *m_owners;
};

} // namespace hl
