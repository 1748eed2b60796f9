#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace hl {

// One row of the timeline views: a user whose appointments it holds.
struct CalendarResource
{
    QString id;
    QString displayName;
    QColor colour;
    // The user's picture; without one the row shows the initial on the row's colour.
    QImage avatar;

    friend bool operator==(const CalendarResource &, const CalendarResource &) = default;
};

} // namespace hl
