/*
 * Turns a kind of view and a date into the span of days to show. The period start gives the first
 * day and the day count says how far the view runs from it, so a caller asks both with the same
 * kind and date. Stepping gives a new date to pass back to those two. Nothing is stored between
 * calls.
 */
#include "features/calendar/views/calendar_view_kind.h"

namespace hl {

namespace {

QDate sundayOnOrBefore(QDate date)
{
    // Qt numbers the days from Monday 1 to Sunday 7, so the remainder turns Sunday into 0. A
    // Wednesday goes back 3 days and a Sunday stays where it is.
    return date.addDays(-(date.dayOfWeek() % 7));
}

const QDate firstNavigableDate(1, 1, 1);
const QDate lastNavigableDate(9999, 12, 31);

} // namespace

QList<CalendarViewKind> calendarViewKinds()
{
    return {CalendarViewKind::Day,   CalendarViewKind::Week,         CalendarViewKind::WorkWeek,
            CalendarViewKind::Month, CalendarViewKind::TimelineWeek, CalendarViewKind::TimelineMonth};
}

QString calendarViewLabel(CalendarViewKind kind)
{
    switch (kind) {
    case CalendarViewKind::Day:
        return QStringLiteral("Day");
    case CalendarViewKind::Week:
        return QStringLiteral("Week");
    case CalendarViewKind::WorkWeek:
        return QStringLiteral("Work Week");
    case CalendarViewKind::Month:
        return QStringLiteral("Month");
    case CalendarViewKind::TimelineWeek:
        return QStringLiteral("Timeline Week");
    case CalendarViewKind::TimelineMonth:
        return QStringLiteral("Timeline Month");
    }
    return {};
}

QDate calendarPeriodStart(CalendarViewKind kind, QDate date)
{
    switch (kind) {
    case CalendarViewKind::Day:
        return date;
    case CalendarViewKind::Week:
    case CalendarViewKind::TimelineWeek:
        return sundayOnOrBefore(date);
    case CalendarViewKind::WorkWeek:
        // A Sunday therefore leads to the Monday after it, while a Saturday goes back 6 days to
        // Sunday and lands on the Monday 5 days earlier.
        return sundayOnOrBefore(date).addDays(1);
    case CalendarViewKind::Month:
        return sundayOnOrBefore(QDate(date.year(), date.month(), 1));
    case CalendarViewKind::TimelineMonth:
        return QDate(date.year(), date.month(), 1);
    }
    return date;
}

int calendarPeriodDays(CalendarViewKind kind, QDate date)
{
    switch (kind) {
    case CalendarViewKind::Day:
        return 1;
    case CalendarViewKind::Week:
    case CalendarViewKind::TimelineWeek:
        return 7;
    case CalendarViewKind::WorkWeek:
        return 5;
    case CalendarViewKind::Month:
        // Six whole weeks hold every month: at most 6 days before the first plus 31 days make 37.
        return 42;
    case CalendarViewKind::TimelineMonth:
        return date.daysInMonth();
    }
    return 1;
}

QDate calendarSteppedDate(CalendarViewKind kind, QDate date, int direction)
{
    QDate stepped;
    switch (kind) {
    case CalendarViewKind::Day:
        stepped = date.addDays(direction);
        break;
    case CalendarViewKind::Week:
    case CalendarViewKind::WorkWeek:
    case CalendarViewKind::TimelineWeek:
        stepped = date.addDays(7 * direction);
        break;
    case CalendarViewKind::Month:
    case CalendarViewKind::TimelineMonth:
        // A day the target month lacks becomes its last day: 31 January goes to 28 or 29 February,
        // and a step back from there does not return to the 31st.
        stepped = date.addMonths(direction);
        break;
    }
    // An invalid date stays invalid when it is stepped, so it also ends at the lower bound.
    if (!stepped.isValid() || stepped < firstNavigableDate)
        return firstNavigableDate;
    return std::min(stepped, lastNavigableDate);
}

} // namespace hl
