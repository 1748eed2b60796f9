#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace hl {

// The texts a space card shows, in the order the card reads them.
struct SpaceDisplayMap
{
    QString id;
    QString title;
    QString description;
    QString time;
    QString visibility;
    QString ownerId;
    QString category;
    // "처리 실패" for a space none of whose files could be processed; empty otherwise.
    QString failure;

    friend bool operator==(const SpaceDisplayMap &, const SpaceDisplayMap &) = default;
};

// One knowledge space as the client holds it: a `spaces` row with the user ids of its members.
struct SpaceModel
{
    static const QString privateVisibility;
    static const QString membersOnlyVisibility;
    static const QString publicVisibility;
    // The category of a row that has none; it is none of the categories the dialogs write.
    static const QString defaultCategory;

    QString id;
    QString title;
    QString description;
    QString storageId;
    QString ownerId;
    QString visibility = privateVisibility;
    QString category = defaultCategory;
    QDateTime createdAt;
    QStringList members;
    // The status of each of the space's file entries, in no particular order.
    QStringList fileStatuses;

    // Reads a `spaces` row carrying the extra keys `members` and `file_statuses` (each may be
    // missing). A missing id or owner reads as the empty text, a missing creation time as now; a value
    // of the wrong kind throws AppException.
    static SpaceModel fromJson(const QJsonObject &row);
    // The space has files and every one of them failed: nothing in it can be searched.
    bool ingestionFailed() const;
    // The columns a client writes: title, description, storage_id, owner_id, visibility, category.
    QJsonObject toJson() const;
    SpaceDisplayMap toDisplayMap(const QDateTime &now = QDateTime::currentDateTime()) const;
    // "비공개", "멤버만" or "공개"; the empty text for any other value.
    static QString visibilityLabel(const QString &visibility);
    // The age as "3일 전", "2시간 전", "5분 전" or "방금 전" (also for a time still to come).
    QString _getTimeAgo(const QDateTime &now = QDateTime::currentDateTime()) const;

    friend bool operator==(const SpaceModel &, const SpaceModel &) = default;
};

} // namespace hl
