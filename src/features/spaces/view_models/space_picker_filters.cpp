/*
 * Splits a list of spaces between the picker's tabs and narrows it by the typed query. ownSpaces()
 * and sharedSpaces() test the owner in opposite ways, so no space appears in both. Each lowers the
 * query once and hands it to matchesLoweredSearch(), which expects it that way.
 */
#include "features/spaces/view_models/space_picker_filters.h"

namespace hl {

const QStringList &spaceTabs()
{
    static const QStringList tabs{QStringLiteral("내 공간"), QStringLiteral("재무"), QStringLiteral("법률"),
                                  QStringLiteral("금융"),    QStringLiteral("행정"), QStringLiteral("기타")};
    return tabs;
}

namespace {

// `loweredQuery` is the query in lower case, made once per filtering rather than once per space.
bool matchesLoweredSearch(const SpaceModel &space, const QString &loweredQuery)
{
    // The empty check is a shortcut that spares lowering the title and description of each space.
    return loweredQuery.isEmpty() || space.title.toLower().contains(loweredQuery) ||
           space.description.toLower().contains(loweredQuery);
}

} // namespace

bool matchesSpaceSearch(const SpaceModel &space, const QString &query)
{
    return matchesLoweredSearch(space, query.toLower());
}

QList<SpaceModel> ownSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId)
{
    const QString wanted = query.toLower();
    QList<SpaceModel> kept;
    // The full size is an upper bound, so appending never reallocates.
    kept.reserve(spaces.size());
    for (const SpaceModel &space : spaces) {
        if (space.ownerId == userId && matchesLoweredSearch(space, wanted))
            kept.append(space);
    }
    return kept;
}

QList<SpaceModel> sharedSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId,
                               const QString &category)
{
    const QString wanted = query.toLower();
    QList<SpaceModel> kept;
    for (const SpaceModel &space : spaces) {
        // Membership matters just for spaces that are not public; either condition is enough.
        const bool usable =
            space.visibility == SpaceModel::publicVisibility || space.members.contains(userId);
        if (space.ownerId != userId && usable && space.category == category &&
            matchesLoweredSearch(space, wanted))
            kept.append(space);
    }
    return kept;
}

} // namespace hl
