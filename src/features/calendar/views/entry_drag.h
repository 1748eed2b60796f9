#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>

namespace hl {

// An appointment held by the pointer: moved whole, or stretched by its start or its end.
struct EntryDrag
{
    enum class Mode { Move, ResizeStart, ResizeEnd };

    QString id;
    // The resource row the drag started in; empty outside the timeline views.
    QString resourceId;
    Mode mode = Mode::Move;
    QPoint pressPos;
    QDateTime originalStart;
    QDateTime originalEnd;
    // Where the appointment would go if let go now.
    QDateTime start;
    QDateTime end;
    // Whether the pointer went further than a click.
    bool active = false;
    // Whether moved times land on the grid (the month view moves by whole days instead).
    bool snaps = true;

    bool held() const { return !id.isEmpty(); }
    bool changed() const { return start != originalStart || end != originalEnd; }
    // The time the pointer sets: the end while the end is stretched, else the start.
    QDateTime heldTime() const { return mode == Mode::ResizeEnd ? end : start; }

    // The pointer is `minutes` away from where it was pressed (along the time axis): the moved edge
    // goes there, snapped to the grid. A resized appointment keeps at least one snap step.
    void follow(double minutes);
};

} // namespace hl
