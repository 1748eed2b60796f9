/*
 * Answers a card's roles from two sources: the row's own fields, and for another user's item the
 * owner's profile, looked up at each call through the ProfileWatches passed in. Nothing about the
 * owner is kept here, so a repaint picks up a profile that has changed.
 */
#include "features/automation/views/browser_card_row.h"

#include "features/accounts/views/profile_watches.h"
#include <QUrl>

namespace hl {

QString BrowserCardRow::ownerPictureAddress(const ProfileWatches &owners) const
{
    if (own)
        return {};
    const AsyncValue<UserProfileModel> owner = owners.profileOf(ownerId);
    if (!owner.hasValue() || owner.hasError() || owner.isLoading())
        return {};
    const UserProfileModel &profile = owner.value();
    // An address that is the literal text "undefined" counts as no picture.
    if (!profile.hasAvatar || !profile.avatarUrl || *profile.avatarUrl == u"undefined")
        return {};
    // The address is the owner's own text: only a picture on the web, never a file of this machine.
    const QString scheme = QUrl(*profile.avatarUrl).scheme();
    if (scheme != u"http" && scheme != u"https")
        return {};
    return *profile.avatarUrl;
}

QVariant BrowserCardRow::data(int role, const ProfileWatches &owners) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return name;
    case IdRole:
        return id;
    case OwnRole:
        return own;
    case DescriptionRole:
        return description;
    case CreatedRole:
        return createdText;
    case LikedRole:
        return liked;
    case LikesRole:
        return likesCount;
    case UsageRole:
        return usageCount;
    case OwnerStateRole:
    case OwnerNameRole:
    case OwnerEmailRole:
    case OwnerLetterRole: {
        if (own)
            return {};
        const OwnerField field = role == OwnerStateRole   ? OwnerField::State
                                 : role == OwnerNameRole  ? OwnerField::Name
                                 : role == OwnerEmailRole ? OwnerField::Email
                                                          : OwnerField::Letter;
        return ownerFieldOf(owners.profileOf(ownerId), field, ownerId);
    }
    // OwnerPictureRole ends here as well; BrowserCardsModel answers it before calling this.
    default:
        return {};
    }
}

} // namespace hl
