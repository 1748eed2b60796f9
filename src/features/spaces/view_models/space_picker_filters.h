#pragma once

#include "features/spaces/models/space_model.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

// The picker's tabs: the user's own spaces, then the five categories of spaces others share.
const QStringList &spaceTabs();

// Whether the title or the description holds the query, ignoring case; the query is used as typed.
// An empty query keeps everything.
bool matchesSpaceSearch(const SpaceModel &space, const QString &query);

// The user's own spaces that match the query, whatever their category or visibility, in list order.
QList<SpaceModel> ownSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId);

// Spaces of other owners in `category` that the user may use (public, or the user is a member) and
// that match the query, in list order.
QList<SpaceModel> sharedSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId,
                               const QString &category);

} // namespace hl
