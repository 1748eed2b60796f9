// The calendar's painted views under 5,000 appointments of the signed-in user, spread over the six
// weeks the month page shows (about 120 a day): painting the month page (goal 16 ms), a new list
// with one appointment changed until the month is painted again, and one step of a drag in the week
// view, from the pointer's move until the view is painted again (goal 16 ms).
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/month_view.h"
#include "features/calendar/views/time_slot_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAppointments = 5000;
const QString kUserId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
const QDate kFirstShown(2026, 11, 29);

QDateTime benchNow()
{
    return QDateTime(QDate(2026, 12, 16), QTime(11, 20));
}

QList<hl::CalendarEntry> manyAppointments()
{
    static const QList<QColor> palette{QColor(0x0F, 0x86, 0x44), QColor(0x8B, 0x1F, 0xA9),
                                       QColor(0xD2, 0x01, 0x00), QColor(0x3D, 0x4F, 0xB5),
                                       QColor(0x1E, 0x88, 0xE5), QColor(0xFF, 0x6F, 0x00)};
    QList<hl::CalendarEntry> entries;
    entries.reserve(kAppointments);
    for (int i = 0; i < kAppointments; ++i) {
        // Days in turn, times through the working day in 15-minute steps, an hour or so long.
        const QDateTime start(kFirstShown.addDays(i % 42), QTime(8, 0).addSecs((i / 42 % 40) * 15 * 60));
        hl::CalendarEntry entry;
        entry.id = QStringLiteral("appointment-%1").arg(i);
        entry.subject = QStringLiteral("회의 %1 — 프로젝트 %2").arg(i).arg(i % 97);
        entry.start = start;
        entry.end = start.addSecs(45 * 60 + (i % 5) * 15 * 60);
        entry.colour = palette.at(i % palette.size());
        entry.creatorId = kUserId;
        entry.resourceIds = {kUserId};
        entries.append(entry);
    }
    return entries;
}

template<typename View>
void showView(View &view)
{
    view.setClock(&benchNow);
    view.setOwnerFilter(kUserId);
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
}

void BM_MonthPaint(benchmark::State &state)
{
    hl::CalendarEntriesModel model;
    model.setRows(manyAppointments());
    hl::MonthView view(model);
    view.setMonth(QDate(2026, 12, 1));
    showView(view);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    if (view.cellContent(QDate(2026, 12, 16)).more <= 0)
        state.SkipWithError("the month's cells do not hold the appointments");
}
BENCHMARK(BM_MonthPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MonthNewList(benchmark::State &state)
{
    QList<hl::CalendarEntry> entries = manyAppointments();
    hl::CalendarEntriesModel model;
    model.setRows(entries);
    hl::MonthView view(model);
    view.setMonth(QDate(2026, 12, 1));
    showView(view);
    int step = 0;
    for (auto _ : state) {
        entries[step % 100].subject = QStringLiteral("바뀐 회의 %1").arg(step);
        ++step;
        QElapsedTimer timer;
        timer.start();
        model.setRows(entries);
        view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_MonthNewList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void sendMouse(QWidget *surface, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, surface->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
}

void BM_WeekDragStep(benchmark::State &state)
{
    hl::CalendarEntriesModel model;
    model.setRows(manyAppointments());
    hl::TimeSlotView view(model);
    view.setDays(QDate(2026, 12, 13), 7);
    showView(view);
    view.scrollToTime(QTime(8, 0));
    const QRect tile = view.entryRect(QStringLiteral("appointment-16"));
    if (tile.isEmpty()) {
        state.SkipWithError("the appointment to drag is not shown");
        return;
    }
    QWidget *surface = view.viewport();
    const QPoint from(tile.center());
    sendMouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Down and up through the day, a snap step or two at a time.
        const QPoint to = from + QPoint(0, 15 + (step++ % 20) * 7);
        QElapsedTimer timer;
        timer.start();
        sendMouse(surface, QEvent::MouseMove, to, Qt::LeftButton);
        view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    if (!view.drag().active)
        state.SkipWithError("the drag did not start");
    sendMouse(surface, QEvent::MouseButtonRelease, from, Qt::NoButton);
}
BENCHMARK(BM_WeekDragStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
