#pragma once

#include <QtGlobal>

namespace hl {

// How much a user has written: board posts, board comments and merge requests.
struct UserStats
{
    qint64 postCount = 0;
    qint64 commentCount = 0;
    qint64 mergeRequestCount = 0;

    bool operator==(const UserStats &) const = default;
};

} // namespace hl
