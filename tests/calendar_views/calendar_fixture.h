#pragma once

#include "features/calendar/views/calendar_entry.h"
#include "features/calendar/views/calendar_resource.h"

#include <QDateTime>
#include <QList>

namespace hl {
class CalendarPane;
}

namespace hl::test {

// The signed-in user and a user they follow.
inline const QString meId = QStringLiteral("me");
inline const QString friendId = QStringLiteral("friend");

// A day of December 2026 (the 13th is a Sunday, the 16th a Wednesday) at a time.
QDateTime decemberAt(int day, int hour, int minute = 0);
// Wednesday 16 December 2026, 11:20: "now" in every test.
QDateTime fixedNow();

CalendarEntry calendarEntry(const QString &id, const QString &subject, const QDateTime &start,
                            const QDateTime &end, const QStringList &resourceIds = {meId});

// The user's own row and the friend's.
QList<CalendarResource> twoResources();

// Shows `pane` at `size` with the fixed clock and waits until it is on screen.
void showPane(CalendarPane &pane, QSize size = QSize(900, 600));

} // namespace hl::test
