#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hl {

// One appointment as the calendar views draw it.
struct CalendarEntry
{
    QString id;
    QString subject;
    QDateTime start;
    QDateTime end;
    // As stored: the views paint it as it is.
    QColor colour;
    QString creatorId;
    // The users the appointment belongs to; each is a resource row of the timeline views.
    QStringList resourceIds;

    // "09:05-10:30": start and end as two-digit hours and minutes, 24-hour form.
    QString timeRangeText() const;

    friend bool operator==(const CalendarEntry &, const CalendarEntry &) = default;
};

} // namespace hl
