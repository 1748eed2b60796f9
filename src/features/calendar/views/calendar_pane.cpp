/*
 * Carries the pointer handling, lazy layout and tile painting that the calendar views have in
 * common, while each view supplies its geometry through virtual methods. A press records either a
 * held appointment or a point on empty time; moves past the drag distance make the hold an active
 * drag; the release turns what is left into a click, a move request or a resize request. Requests
 * go out as signals after the mouse event, and the model's rows are not changed here. A model
 * change only marks the layout stale, and ensureLaidOut rebuilds it when it is next needed.
 */
#include "features/calendar/views/calendar_pane.h"

#include "base/time/date_pattern.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_font.h"
#include "features/calendar/views/entry_tile_painter.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace hl {

namespace {

// How near the edge of the appointments a held pointer scrolls them, how far each step goes, and
// how often.
constexpr int autoScrollMargin = 24;
constexpr int autoScrollStep = 10;
// Ten scroll bar units every 30 ms come to about 330 units a second.
constexpr int autoScrollIntervalMs = 30;

} // namespace

CalendarPane::CalendarPane(CalendarEntriesModel &entries, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_entries(entries)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_autoScroll(new QTimer(this))
{
    m_autoScroll->setInterval(autoScrollIntervalMs);
    connect(m_autoScroll, &QTimer::timeout, this, &CalendarPane::autoScroll);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and updateCursor would
    // never run for a hovering pointer.
    viewport()->setMouseTracking(true);
    // Tiles keep row numbers of the model, so any insertion, removal, move or reset makes them
    // stale, as does a change of an entry's times.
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
    // Three cases: no filter shows everything, an empty id shows nothing, and any other id must be
    // among the entry's resource ids.
    return !m_owner || (!m_owner->isEmpty() && entry.resourceIds.contains(*m_owner));
}

QDateTime CalendarPane::now() const
{
    return m_clock();
}

void CalendarPane::invalidateLayout()
{
    m_layoutStale = true;
    // update() only schedules a paint, so a burst of model signals costs one new layout and not
    // one per signal.
    viewport()->update();
}

void CalendarPane::ensureLaidOut() const
{
    if (!m_layoutStale)
        return;
    // The flag is cleared before layOut() runs, so a nested call returns at once instead of
    // recursing, and an invalidation made during the layout is not lost.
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
    // Passing this as the context object drops the call if the pane is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, std::move(emitter));
}

void CalendarPane::mousePressEvent(QMouseEvent *event)
{
    // A press of any button ends a drag in progress, so pressing the right button during a drag
    // cancels it without a request.
    endDrag();
    m_emptyPress.reset();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const std::optional<Grip> grip = gripAt(pos);
    const int row = grip ? m_entries.rowOfKey(grip->id) : -1;
    // A grip whose id the model does not know is treated like a press on empty time.
    if (row < 0) {
        m_emptyPress = pos;
        return;
    }
    const CalendarEntry &entry = m_entries.rowAt(row);
    m_drag.id = grip->id;
    m_drag.resourceId = grip->resourceId;
    m_drag.mode = grip->mode;
    m_drag.pressPos = pos;
    // The original times stay as the baseline, while start and end follow the pointer. The drag is
    // held from here on but not yet active, so a release without movement is still a click.
    m_drag.originalStart = m_drag.start = entry.start;
    m_drag.originalEnd = m_drag.end = entry.end;
    m_drag.snaps = dragSnaps();
    // Kept so that followPointer can count scrolling since the press as part of the pointer's way.
    m_scrollAtPress = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CalendarPane::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_drag.held()) {
        if (event->buttons() == Qt::NoButton)
            updateCursor(pos);
        return;
    }
    // Small wobbles keep the press a click. Once active, the drag stays active even if the pointer
    // returns to where it started.
    if (!m_drag.active && (pos - m_drag.pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_drag.active = true;
    followPointer(pos);
    const QRect area = timeArea();
    const bool vertical = timeAxis() == Qt::Vertical;
    const int along = vertical ? pos.y() : pos.x();
    const int low = vertical ? area.top() : area.left();
    const int high = vertical ? area.bottom() : area.right();
    const bool scrolls = timeScrollBar()->maximum() > timeScrollBar()->minimum();
    // With an empty scroll range there is nowhere to scroll to, so the timer is not started
    // however close the pointer is to an edge.
    const bool nearEdge = scrolls && (along < low + autoScrollMargin || along > high - autoScrollMargin);
    if (nearEdge && !m_autoScroll->isActive())
        m_autoScroll->start();
    else if (!nearEdge)
        m_autoScroll->stop();
}

QScrollBar *CalendarPane::timeScrollBar() const
{
    return timeAxis() == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

void CalendarPane::followPointer(const QPoint &pos)
{
    m_pointer = pos;
    // The pressed point moves with the content. Pressed at y 200 and scrolled down by 50, it now
    // lies at 150, so a pointer still at 200 has travelled 50 pixels along the time axis.
    const QPoint scrolled =
        QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) - m_scrollAtPress;
    m_drag.follow(minutesBetween(m_drag.pressPos - scrolled, pos));
    viewport()->update();
}

void CalendarPane::autoScroll()
{
    if (!m_drag.active) {
        m_autoScroll->stop();
        return;
    }
    const QRect area = timeArea();
    const bool vertical = timeAxis() == Qt::Vertical;
    const int along = vertical ? m_pointer.y() : m_pointer.x();
    const int low = vertical ? area.top() : area.left();
    QScrollBar *bar = timeScrollBar();
    // The timer runs only while the pointer is near one of the two edges, so a pointer that is not
    // near the low edge is taken to be near the high one.
    bar->setValue(bar->value() + (along < low + autoScrollMargin ? -autoScrollStep : autoScrollStep));
    // The pointer has not moved, but other content now lies under it, so the held times must be
    // worked out again.
    followPointer(m_pointer);
}

void CalendarPane::endDrag()
{
    m_autoScroll->stop();
    m_drag = {};
}

void CalendarPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taking the point out and clearing it in one step means that one press can give at most one
    // click on empty time.
    const std::optional<QPoint> emptyPress = std::exchange(m_emptyPress, std::nullopt);
    const QPoint pos = event->position().toPoint();
    if (emptyPress && (pos - *emptyPress).manhattanLength() < QApplication::startDragDistance()) {
        clickedEmpty(pos);
        return;
    }
    if (!m_drag.held())
        return;
    // Copied because endDrag() resets m_drag, while the delayed signals below still need the id
    // and the times.
    const EntryDrag drag = m_drag;
    endDrag();
    viewport()->update();
    // The appointment may have gone while it was held.
    if (m_entries.rowOfKey(drag.id) < 0)
        return;
    // The drag distance was never reached, so this was a click on the appointment.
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

void CalendarPane::mouseDoubleClickEvent(QMouseEvent *)
{
    // The first click of the two did what a click does; the second is not a press of its own, so
    // a double click never opens two new appointments.
}

void CalendarPane::keyPressEvent(QKeyEvent *event)
{
    // Nothing was written during the drag, so forgetting it is enough to undo it. The button
    // release that follows finds neither a held entry nor an empty press and does nothing.
    if (event->key() == Qt::Key_Escape && m_drag.held()) {
        endDrag();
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

QString CalendarPane::entryAt(const QPoint &pos) const
{
    const std::optional<Grip> grip = gripAt(pos);
    return grip ? grip->id : QString();
}

QList<CalendarPane::LanedPiece>
CalendarPane::lanedPieces(const QDateTime &first, const QDateTime &last, qint64 length,
                          const std::function<bool(const CalendarEntry &)> &keep) const
{
    QList<LanedPiece> pieces;
    QList<TimeSpan> spans;
    const QList<CalendarEntry> &rows = entries().rows();
    for (int row = 0; row < rows.size(); ++row) {
        const CalendarEntry &entry = rows.at(row);
        // An entry that ends before it starts is treated as one of no length.
        const QDateTime end = std::max(entry.end, entry.start);
        // One that ends where the stretch begins is not in it, unless it is of no length.
        const bool touches = entry.start < last && (end > first || entry.start >= first);
        if (!touches || (keep && !keep(entry)) || !shows(entry))
            continue;
        // Seconds are counted from the stretch's start and cut at both sides: for a stretch from
        // midnight, an entry from 23:00 the evening before until 02:00 becomes 0 to 7200.
        const TimeSpan span{std::max<qint64>(0, first.secsTo(entry.start)),
                            std::min(length, first.secsTo(end))};
        spans.append(span);
        pieces.append(
            {.row = row, .span = span, .startsHere = entry.start >= first, .endsHere = end <= last});
    }
    // Lanes are worked out after filtering, so an appointment that is not shown takes no room from
    // the others. The places come back in the order of the spans, which is also the order of the
    // pieces.
    const QList<LanePlace> places = layOutLanes(spans);
    for (int i = 0; i < pieces.size(); ++i)
        pieces[i].place = places.at(i);
    return pieces;
}

std::optional<CalendarPane::Grip> CalendarPane::gripOnTiles(const QList<PlacedTile> &tiles,
                                                            const QPointF &shift, const QRect &area,
                                                            const QPoint &pos) const
{
    if (!area.contains(pos))
        return std::nullopt;
    // The width of a tile's edge that resizes it, when the tile is long enough to keep a middle.
    constexpr double edgeGrip = 5;
    const bool vertical = timeAxis() == Qt::Vertical;
    // Tiles are painted front to back of the list, so the last one lies on top and is searched
    // first.
    for (auto tile = tiles.crbegin(); tile != tiles.crend(); ++tile) {
        const QRectF rect = tile->rect.translated(shift);
        if (!rect.contains(pos))
            continue;
        const double length = vertical ? rect.height() : rect.width();
        const double fromStart = vertical ? pos.y() - rect.top() : pos.x() - rect.left();
        const double toEnd = vertical ? rect.bottom() - pos.y() : rect.right() - pos.x();
        // Below 15 pixels the whole tile moves. A tile of 20 pixels has 5 at either end for
        // resizing and 10 in between for moving.
        const bool roomForEdges = length >= 3 * edgeGrip;
        EntryDrag::Mode mode = EntryDrag::Mode::Move;
        // An edge that is only a cut, such as one where an appointment runs on into the next day,
        // does not resize, because the real start or end is elsewhere.
        if (roomForEdges && tile->startsHere && fromStart < edgeGrip)
            mode = EntryDrag::Mode::ResizeStart;
        else if (roomForEdges && tile->endsHere && toEnd < edgeGrip)
            mode = EntryDrag::Mode::ResizeEnd;
        return Grip{.id = tile->id, .resourceId = tile->resourceId, .mode = mode};
    }
    return std::nullopt;
}

void CalendarPane::paintAppointments(QPainter &painter, const QList<PlacedTile> &tiles, const QPointF &shift,
                                     const QRect &visible,
                                     const std::function<QList<QRectF>()> &heldPieces) const
{
    const EntryTilePainter tilePainter(font());
    const QList<CalendarEntry> &rows = entries().rows();
    for (const PlacedTile &tile : tiles) {
        const QRectF rect = tile.rect.translated(shift);
        if (!rect.intersects(visible))
            continue;
        // The row number indexes the model directly, so the tiles must come from a layout of the
        // current rows.
        const CalendarEntry &entry = rows.at(tile.row);
        if (drag().active && drag().id == tile.id)
            painter.setOpacity(0.35);
        tilePainter.paint(painter, rect, entry, entry.start, entry.end);
        // Reset after each tile, since the painter's opacity would otherwise carry over to the
        // tiles that follow.
        painter.setOpacity(1);
    }
    if (!drag().active)
        return;
    // Looked up by id because rows may have shifted or the appointment may have been removed since
    // the press.
    const int row = entries().rowOfKey(drag().id);
    if (row < 0)
        return;
    const CalendarEntry &held = entries().rowAt(row);
    // Painted after all tiles so the held appointment lies on top, and with the drag's times
    // instead of the stored ones.
    for (const QRectF &piece : heldPieces())
        tilePainter.paint(painter, piece, held, drag().start, drag().end);
}

void CalendarPane::paintHeldTime(QPainter &painter, const QRectF &box, const QRectF &textRect,
                                 Qt::Alignment alignment) const
{
    // The background fill keeps a label already painted in the box from showing through the time.
    painter.fillRect(box, theme::pageBackground);
    painter.setPen(theme::blue);
    painter.setFont(calendarFont(font(), 11, true));
    painter.drawText(textRect, alignment, formatDatePattern(drag().heldTime(), u"h:mm a"));
}

} // namespace hl

#include "moc_calendar_pane.cpp"
