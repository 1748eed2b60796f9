#include "features/spaces/view_models/space_picker_filters.h"

namespace hl {

const QStringList &spaceTabs()
{
    static const QStringList tabs{QStringLiteral("내 공간"), QStringLiteral("재무"), QStringLiteral("법률"),
                                  QStringLiteral("금융"),    QStringLiteral("행정"), QStringLiteral("기타")};
    return tabs;
}

bool matchesSpaceSearch(const SpaceModel &space, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString wanted = query.toLower();
    return space.title.toLower().contains(wanted) || space.description.toLower().contains(wanted);
}

QList<SpaceModel> ownSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId)
{
    QList<SpaceModel> kept;
    for (const SpaceModel &space : spaces) {
        if (space.ownerId == userId && matchesSpaceSearch(space, query))
            kept.append(space);
    }
    return kept;
}

QList<SpaceModel> sharedSpaces(const QList<SpaceModel> &spaces, const QString &query, const QString &userId,
                               const QString &category)
{
    QList<SpaceModel> kept;
    for (const SpaceModel &space : spaces) {
        const bool usable =
            space.visibility == SpaceModel::publicVisibility || space.members.contains(userId);
        if (space.ownerId != userId && usable && space.category == category &&
            matchesSpaceSearch(space, query))
            kept.append(space);
    }
    return kept;
}

} // namespace hl
