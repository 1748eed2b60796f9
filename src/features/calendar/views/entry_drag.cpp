/*
 * Works out the previewed times from the original ones and the pointer's whole distance, never
 * from the last preview, so snapping errors do not add up.
 */
#include "features/calendar/views/entry_drag.h"

#include "features/calendar/views/calendar_layout.h"

#include <cmath>

namespace hl {

void EntryDrag::follow(double minutes)
{
    const qint64 offset = std::llround(minutes * 60);
    const qint64 shortest = qint64(calendarSnapMinutes) * 60;
    const auto placed = [this](const QDateTime &time) {
        return snaps ? snappedToGrid(time) : time;
    };
    switch (mode) {
    case Mode::Move:
        start = placed(originalStart.addSecs(offset));
        // Only the start is snapped; a 50-minute appointment stays 50 minutes long.
        end = start.addSecs(originalStart.secsTo(originalEnd));
        break;
    case Mode::ResizeStart:
        start = placed(originalStart.addSecs(offset));
        // This also catches a start dragged past the end, where the distance is negative.
        if (start.secsTo(originalEnd) < shortest)
            start = originalEnd.addSecs(-shortest);
        end = originalEnd;
        break;
    case Mode::ResizeEnd:
        start = originalStart;
        end = placed(originalEnd.addSecs(offset));
        if (originalStart.secsTo(end) < shortest)
            end = originalStart.addSecs(shortest);
        break;
    }
}

} // namespace hl
