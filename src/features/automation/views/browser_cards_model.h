#pragma once

#include "features/accounts/views/profile_watches.h"
#include "features/automation/views/browser_card_row.h"
#include "ui/row_list_model.h"

namespace hl {

class ProviderContainer;

// The cards of a browser grid, known by their items' ids. A Row holds the shared fields as `card`
// beside those of its kind, which kindData() shows from FirstKindRole on. The owner of another user's
// card is watched once the card is drawn; that owner's cards are drawn again when the profile changes.
template<typename Row>
class BrowserCardsModel : public RowListModel<Row>
{
public:
    using enum BrowserCardRow::Role;

    explicit BrowserCardsModel(ProviderContainer &providers, QObject *parent = nullptr)
        : RowListModel<Row>(parent), m_owners(new ProfileWatches(providers, this))
    {
        QObject::connect(m_owners, &ProfileWatches::changed, this, &BrowserCardsModel::ownerChanged);
    }

    QVariant data(const QModelIndex &index, int role) const final
    {
        if (!this->checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid))
            return {};
        const Row &row = this->rowAt(index.row());
        return role < FirstKindRole ? row.card.data(role, *m_owners) : kindData(row, role);
    }

protected:
    // What the card shows for a role of its kind; nothing for an unknown one.
    virtual QVariant kindData(const Row &row, int role) const = 0;

private:
    QString keyOf(const Row &row) const final { return row.card.id; }

    void ownerChanged(const QString &ownerId)
    {
        for (int row = 0; row < this->rowCount(); ++row) {
            if (this->rowAt(row).card.ownerId == ownerId)
                Q_EMIT this->dataChanged(this->index(row), this->index(row),
                                         {OwnerStateRole, OwnerNameRole, OwnerEmailRole, OwnerLetterRole});
        }
    }

    ProfileWatches *m_owners;
};

} // namespace hl
