/*
 * Lays overlapping time spans out in side-by-side lanes and rounds times to a grid counted from
 * midnight. The lane pass walks sorted indexes instead of sorted spans, so each result can be
 * written back at its caller's position.
 */
#include "features/calendar/views/calendar_layout.h"

#include <algorithm>
#include <numeric>

namespace hl {

QList<LanePlace> layOutLanes(const QList<TimeSpan> &spans)
{
    QList<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&spans](int a, int b) {
        if (spans[a].begin != spans[b].begin)
            return spans[a].begin < spans[b].begin;
        return spans[a].end > spans[b].end;
    });

    QList<LanePlace> places(spans.size());
    QList<qint64> laneEnds; // when each lane of the current group is free again
    QList<int> group;       // the spans of the current group
    qint64 groupEnd = 0;
    const auto closeGroup = [&] {
        // The lane count is known only when the group is complete, so it is written to its members
        // here.
        for (int index : std::as_const(group))
            places[index].lanes = int(laneEnds.size());
        group.clear();
        laneEnds.clear();
    };
    for (int index : std::as_const(order)) {
        const TimeSpan &span = spans[index];
        // A span of no length still takes a lane for its moment.
        const qint64 end = std::max(span.end, span.begin + 1);
        if (!group.isEmpty() && span.begin >= groupEnd)
            closeGroup();
        int lane = 0;
        // Spans 0-60, 30-90 and 60-120 form one group: the second finds lane 0 taken until 60 and
        // opens lane 1, the third takes lane 0 again, and all three end with two lanes.
        while (lane < laneEnds.size() && laneEnds[lane] > span.begin)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(end);
        else
            laneEnds[lane] = end;
        places[index].lane = lane;
        groupEnd = group.isEmpty() ? end : std::max(groupEnd, end);
        group.append(index);
    }
    // The last group has no later span to close it.
    closeGroup();
    return places;
}

QDateTime snappedToGrid(const QDateTime &time, int stepMinutes)
{
    QDateTime midnight = time;
    midnight.setTime(QTime(0, 0));
    const qint64 step = qint64(stepMinutes) * 60;
    const qint64 seconds = midnight.secsTo(time);
    // Adding half a step before the integer division rounds to the nearest one: with 15 minutes,
    // 10:07 becomes 10:00, 10:08 becomes 10:15, and 23:55 becomes the next midnight.
    const qint64 snapped = (seconds + step / 2) / step * step;
    return midnight.addSecs(snapped);
}

} // namespace hl
