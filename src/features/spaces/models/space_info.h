#pragma once

#include <QString>
#include <QStringList>

namespace hl {

// What the new-space dialog hands to the content step: the space to create, not yet written.
struct SpaceInfo
{
    QString title;
    QString description;
    QString storageId;
    QString visibility;
    QString category;
    QStringList memberIds;

    friend bool operator==(const SpaceInfo &, const SpaceInfo &) = default;
};

// The five categories a space can have, in the order the new-space dialog offers them.
const QStringList &spaceCategories();

} // namespace hl
