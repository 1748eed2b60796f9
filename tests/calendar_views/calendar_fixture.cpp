/*
 * Supplies calendar view tests with fixed dates, sample entries and resources, and a pane shown
 * with a stopped clock, so that results do not depend on the day of the run.
 */
#include "calendar_fixture.h"

#include "features/calendar/views/calendar_pane.h"

#include <QTest>

namespace hl::test {

QDateTime decemberAt(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

QDateTime fixedNow()
{
    return decemberAt(16, 11, 20);
}

CalendarEntry calendarEntry(const QString &id, const QString &subject, const QDateTime &start,
                            const QDateTime &end, const QStringList &resourceIds)
{
    // The id's hash picks one of five colours, so an id keeps its colour within a run, but two ids
    // may share one. The first resource becomes the creator; an empty list leaves the creator
    // empty.
    static const QList<QColor> colours{QColor(0x0F, 0x86, 0x44), QColor(0x8B, 0x1F, 0xA9),
                                       QColor(0xD2, 0x01, 0x00), QColor(0x3D, 0x4F, 0xB5),
                                       QColor(0x1E, 0x88, 0xE5)};
    return {.id = id,
            .subject = subject,
            .start = start,
            .end = end,
            .colour = colours.at(qHash(id) % colours.size()),
            .creatorId = resourceIds.value(0),
            .resourceIds = resourceIds};
}

QList<CalendarResource> twoResources()
{
    return {{.id = meId, .displayName = QStringLiteral("나"), .colour = QColor(0x43, 0xA0, 0x47)},
            {.id = friendId, .displayName = QStringLiteral("minji"), .colour = QColor(0xFF, 0x6F, 0x00)}};
}

void showPane(CalendarPane &pane, QSize size)
{
    // The clock is set before show, so even the first paint uses the fixed time.
    pane.setClock(&fixedNow);
    pane.resize(size);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
}

} // namespace hl::test
