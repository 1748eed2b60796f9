#pragma once

#include "base/state/provider_container.h"
#include "features/accounts/views/profile_watches.h"
#include "features/automation/views/browser_card_row.h"
#include "ui/richtext/image_store.h"
#include "ui/row_list_model.h"

#include <QHash>
#include <QString>

#include <memory>

namespace hl {

// The cards of a browser grid, known by their items' ids. A Row holds the shared fields as `card`
// beside those of its kind, which kindData() shows from FirstKindRole on. The owner of another user's
// card is watched once the card is drawn; that owner's cards are drawn again when the profile changes,
// and when their picture arrives from the app's picture store.
template<typename Row>
class BrowserCardsModel : public RowListModel<Row>
{
public:
    using enum BrowserCardRow::Role;

    explicit BrowserCardsModel(ProviderContainer &providers, QObject *parent = nullptr)
        : RowListModel<Row>(parent)
        , m_owners(new ProfileWatches(providers, this))
        , m_pictures(providers.read(richtext::imageStoreProvider))
    {
        QObject::connect(m_owners, &ProfileWatches::changed, this, &BrowserCardsModel::ownerChanged);
        QObject::connect(m_pictures.get(), &richtext::ImageStore::pictureChanged, this,
                         &BrowserCardsModel::pictureChanged);
    }

    QVariant data(const QModelIndex &index, int role) const final
    {
        if (!this->checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid))
            return {};
        const Row &row = this->rowAt(index.row());
        if (role == OwnerPictureRole)
            return pictureOf(row.card);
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
                Q_EMIT this->dataChanged(
                    this->index(row), this->index(row),
                    {OwnerStateRole, OwnerNameRole, OwnerEmailRole, OwnerLetterRole, OwnerPictureRole});
        }
    }

    // Asking starts the download; the owner's cards are drawn again when it ends.
    QVariant pictureOf(const BrowserCardRow &card) const
    {
        const QString address = card.ownerPictureAddress(*m_owners);
        if (address.isEmpty())
            return {};
        m_pictureOwners.insert(address, card.ownerId);
        const richtext::ImageStore::Picture picture = m_pictures->picture(address);
        if (picture.status != richtext::ImageStore::Status::Ready)
            return {};
        return picture.image;
    }

    void pictureChanged(const QString &address)
    {
        const auto owner = m_pictureOwners.constFind(address);
        if (owner == m_pictureOwners.cend())
            return;
        for (int row = 0; row < this->rowCount(); ++row) {
            if (this->rowAt(row).card.ownerId == owner.value())
                Q_EMIT this->dataChanged(this->index(row), this->index(row), {OwnerPictureRole});
        }
    }

    ProfileWatches *m_owners;
    std::shared_ptr<richtext::ImageStore> m_pictures;
    // The owner of each picture asked for.
    mutable QHash<QString, QString> m_pictureOwners;
};

} // namespace hl
