#pragma once

#include <QDateTime>
#include <QList>

namespace hl {

// A stretch of time in any unit (seconds of the period shown, say); `end` after `begin`.
struct TimeSpan
{
    qint64 begin = 0;
    qint64 end = 0;
};

// Where a span stands among those it overlaps: lane `lane` of `lanes` side by side.
struct LanePlace
{
    int lane = 0;
    int lanes = 1;

    friend bool operator==(const LanePlace &, const LanePlace &) = default;
};

// Places spans that overlap in time side by side: spans are taken by start (the longer first on a
// tie), each goes to the first lane free at its start, and every span of a group that overlaps one
// another, directly or through others, shares that group's number of lanes. A span ending when the
// next begins does not overlap it. The result is in the order of `spans`.
QList<LanePlace> layOutLanes(const QList<TimeSpan> &spans);

// The snap step of drags and resizes.
inline constexpr int calendarSnapMinutes = 15;

// `time` moved to the nearest multiple of `stepMinutes` after its midnight.
QDateTime snappedToGrid(const QDateTime &time, int stepMinutes = calendarSnapMinutes);

} // namespace hl
