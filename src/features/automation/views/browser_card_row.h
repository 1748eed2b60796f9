#pragma once

#include "base/time/iso_date_time_writer.h"
#include "ui/markdown_plain_text.h"

#include <QString>
#include <QVariant>

namespace hl {

class ProfileWatches;

// What every card of the template browser and of the saved-scripts panel shows, whatever it stands for.
struct BrowserCardRow
{
    // The roles of these fields, the same for both kinds of card so that one painter reads both; a
    // kind numbers the roles of its own from FirstKindRole on.
    enum Role {
        IdRole = Qt::UserRole + 1,
        OwnRole,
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
        // The owner's picture once it is downloaded; nothing without one on the web or until then.
        OwnerPictureRole,
        FirstKindRole,
    };

    QString id;
    QString name;
    // The signed-in user owns the item.
    bool own = false;
    // The description as read, its Markdown marks dropped.
    QString description;
    // "MM-dd HH:mm" of the creation time on this computer's clock.
    QString createdText;
    QString ownerId;
    bool liked = false;
    qint64 likesCount = 0;
    qint64 usageCount = 0;

    // The fields that scripts and templates both have under these names.
    template<typename Item>
    static BrowserCardRow of(const Item &item, const QString &ownerId, bool own)
    {
        return {.id = item.id,
                .name = item.name,
                .own = own,
                .description = markdownPlainText(item.description.value_or(QString())),
                .createdText = toLocalMinuteText(item.createdAt).mid(5),
                .ownerId = ownerId,
                .liked = item.isLikedByCurrentUser,
                .likesCount = item.likesCount,
                .usageCount = item.usageCount};
    }

    // What the card shows for one of the roles above but the picture, its name for display and tool
    // tip; nothing for another role, nor for the owner's roles on an own card.
    QVariant data(int role, const ProfileWatches &owners) const;
    // The address of the owner's picture that may be downloaded: none for an own card, while the
    // profile loads, or when the owner has no picture on the web.
    QString ownerPictureAddress(const ProfileWatches &owners) const;

    friend bool operator==(const BrowserCardRow &, const BrowserCardRow &) = default;
};

} // namespace hl
