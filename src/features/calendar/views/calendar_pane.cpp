#include "features/calendar/views/calendar_pane.h"

#include "features/calendar/views/calendar_entries_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace hl {

CalendarPane::CalendarPane(CalendarEntriesModel &entries, QWidget *parent)
    : QAbstractScrollArea(parent), m_entries(entries), m_clock([] { return QDateTime::currentDateTime(); })
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    const auto stale = [this] {
        invalidateLayout();
    };
    connect(&entries, &QAbstractItemModel::rowsInserted, this, stale);
    connect(&entries, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(&entries, &QAbstractItemModel::rowsMoved, this, stale);
    connect(&entries, &QAbstractItemModel::dataChanged, this, stale);
    connect(&entries, &QAbstractItemModel::modelReset, this, stale);
    connect(&entries, &QAbstractItemModel::layoutChanged, this, stale);
}

void CalendarPane::setOwnerFilter(const std::optional<QString> &userId)
{
    if (m_owner == userId)
        return;
    m_owner = userId;
    invalidateLayout();
}

void CalendarPane::setClock(Clock clock)
{
    m_clock = std::move(clock);
    invalidateLayout();
}

bool CalendarPane::shows(const CalendarEntry &entry) const
{
    return !m_owner || (!m_owner->isEmpty() && entry.resourceIds.contains(*m_owner));
}

QDateTime CalendarPane::now() const
{
    return m_clock();
}

void CalendarPane::invalidateLayout()
{
    m_layoutStale = true;
    viewport()->update();
}

void CalendarPane::ensureLaidOut() const
{
    if (!m_layoutStale)
        return;
    m_layoutStale = false;
    // The placing is a cache of what the model and the geometry say.
    const_cast<CalendarPane *>(this)->layOut();
}

void CalendarPane::clickedEntry(const QString &id, const QPoint &)
{
    emitAfterEvent([this, id] { Q_EMIT entryClicked(id); });
}

void CalendarPane::emitAfterEvent(std::function<void()> emitter)
{
    QTimer::singleShot(0, this, std::move(emitter));
}

void CalendarPane::mousePressEvent(QMouseEvent *event)
{
    m_drag = {};
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const std::optional<Grip> grip = gripAt(pos);
    const int row = grip ? m_entries.rowOfKey(grip->id) : -1;
    if (row < 0)
        return;
    const CalendarEntry &entry = m_entries.rowAt(row);
    m_drag.id = grip->id;
    m_drag.resourceId = grip->resourceId;
    m_drag.mode = grip->mode;
    m_drag.pressPos = pos;
    m_drag.originalStart = m_drag.start = entry.start;
    m_drag.originalEnd = m_drag.end = entry.end;
    m_drag.snaps = dragSnaps();
}

void CalendarPane::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_drag.held()) {
        if (event->buttons() == Qt::NoButton)
            updateCursor(pos);
        return;
    }
    if (!m_drag.active && (pos - m_drag.pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_drag.active = true;
    m_drag.follow(minutesBetween(m_drag.pressPos, pos));
    viewport()->update();
}

void CalendarPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag.held())
        return;
    const EntryDrag drag = std::exchange(m_drag, {});
    viewport()->update();
    // The appointment may have gone while it was held.
    if (m_entries.rowOfKey(drag.id) < 0)
        return;
    if (!drag.active) {
        clickedEntry(drag.id, event->position().toPoint());
        return;
    }
    if (!drag.changed())
        return;
    if (drag.mode == EntryDrag::Mode::Move)
        emitAfterEvent(
            [this, drag] { Q_EMIT moveRequested(drag.id, drag.start, drag.end, drag.resourceId); });
    else
        emitAfterEvent(
            [this, drag] { Q_EMIT resizeRequested(drag.id, drag.start, drag.end, drag.resourceId); });
}

void CalendarPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (entryAt(pos).isEmpty())
        doubleClickedEmpty(pos);
}

void CalendarPane::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_drag.held()) {
        m_drag = {};
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CalendarPane::updateCursor(const QPoint &pos)
{
    const std::optional<Grip> grip = gripAt(pos);
    if (!grip) {
        viewport()->unsetCursor();
        return;
    }
    if (grip->mode == EntryDrag::Mode::Move)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(timeAxis() == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

} // namespace hl
