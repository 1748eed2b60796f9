/*
 * Keeps the space categories in one list, built on the first call and returned by reference from
 * then on.
 */
#include "features/spaces/models/space_info.h"

namespace hl {

const QStringList &spaceCategories()
{
    static const QStringList categories{QStringLiteral("재무"), QStringLiteral("법률"),
                                        QStringLiteral("금융"), QStringLiteral("행정"),
                                        QStringLiteral("기타")};
    return categories;
}

} // namespace hl
