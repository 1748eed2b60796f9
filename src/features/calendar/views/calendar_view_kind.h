#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace hl {

// The views of the calendar page. Weeks start on Sunday.
enum class CalendarViewKind {
    Day,
    Week,
    WorkWeek,
    Month,
    TimelineWeek,
    TimelineMonth,
};

// In the order the page's switcher offers them.
QList<CalendarViewKind> calendarViewKinds();

// The switcher's label of the view.
QString calendarViewLabel(CalendarViewKind kind);

// The first day the view shows around `date`: the date itself, the Sunday of its week, the Monday
// after that Sunday, or the first of its month (for the month view, the Sunday on or before it).
QDate calendarPeriodStart(CalendarViewKind kind, QDate date);

// How many days the view shows from calendarPeriodStart.
int calendarPeriodDays(CalendarViewKind kind, QDate date);

// `date` moved one period forward (+1) or back (-1), kept between 1 January of year 1 and 31
// December 9999.
QDate calendarSteppedDate(CalendarViewKind kind, QDate date, int direction);

} // namespace hl
