#pragma once

#include "features/calendar/views/calendar_layout.h"
#include "features/calendar/views/entry_drag.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;

namespace hl {

class CalendarEntriesModel;
struct CalendarEntry;

// What the calendar views share: they paint the appointments of one model themselves (no widget per
// appointment), hit-test the pointer, and turn clicks, drags and resizes into requests. A view
// never writes: it asks, and shows the change when the model brings it.
class CalendarPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit CalendarPane(CalendarEntriesModel &entries, QWidget *parent = nullptr);

    // Shows only the appointments that belong to this user (none for an empty id); unset, all.
    void setOwnerFilter(const std::optional<QString> &userId);
    // What "now" is, for today's mark and the line at the current time.
    void setClock(Clock clock);

    // The id of the appointment drawn under `pos` (viewport coordinates), or nothing.
    QString entryAt(const QPoint &pos) const;

    // The appointment held by the pointer, if any.
    const EntryDrag &drag() const { return m_drag; }

Q_SIGNALS:
    void entryClicked(const QString &id);
    // A click on empty time: a new appointment from `start`, in the resource row `resourceId` (the
    // owner's in the views without rows).
    void newEntryRequested(const QDateTime &start, const QString &resourceId);
    // The appointment was dropped at new times; `resourceId` is the row it was dragged in.
    void moveRequested(const QString &id, const QDateTime &start, const QDateTime &end,
                       const QString &resourceId);
    void resizeRequested(const QString &id, const QDateTime &start, const QDateTime &end,
                         const QString &resourceId);
    // A day was chosen (a click on a month cell).
    void dateActivated(QDate date);

protected:
    // What the pointer at `pos` takes hold of.
    struct Grip
    {
        QString id;
        QString resourceId;
        EntryDrag::Mode mode = EntryDrag::Mode::Move;
    };

    // One piece of an appointment as a view places it, in content coordinates: its row in the model,
    // the resource row it is drawn in (timelines), and whether the appointment starts and ends in this
    // piece (only there an edge resizes it).
    struct PlacedTile
    {
        int row = 0;
        QString resourceId;
        QString id;
        QRectF rect;
        bool startsHere = true;
        bool endsHere = true;
    };

    // One shown appointment inside a stretch of time: its row in the model, its seconds from the
    // stretch's start (cut to the stretch), whether it starts and ends inside, and its lane among
    // those it overlaps there.
    struct LanedPiece
    {
        int row = 0;
        TimeSpan span;
        bool startsHere = true;
        bool endsHere = true;
        LanePlace place;
    };

    // The pieces of the shown appointments that meet [first, last) and that `keep` (when given)
    // keeps, cut to `length` seconds from `first`.
    QList<LanedPiece> lanedPieces(const QDateTime &first, const QDateTime &last, qint64 length,
                                  const std::function<bool(const CalendarEntry &)> &keep = {}) const;
    // What the pointer at `pos` takes hold of among `tiles` (shifted by `shift` into the viewport)
    // inside `area`: the topmost tile there, resized when the press is on one of its edges along the
    // time axis.
    std::optional<Grip> gripOnTiles(const QList<PlacedTile> &tiles, const QPointF &shift, const QRect &area,
                                    const QPoint &pos) const;
    // Paints the tiles (shifted by `shift`) that meet `visible`, the one being dragged faded where it
    // was and in full at `heldPieces()` (viewport coordinates, asked only while a drag is on).
    void paintAppointments(QPainter &painter, const QList<PlacedTile> &tiles, const QPointF &shift,
                           const QRect &visible, const std::function<QList<QRectF>()> &heldPieces) const;
    // The time the pointer would set, written over the box `box` (cleared first) inside `textRect`.
    void paintHeldTime(QPainter &painter, const QRectF &box, const QRectF &textRect,
                       Qt::Alignment alignment) const;

    CalendarEntriesModel &entries() const { return m_entries; }
    bool shows(const CalendarEntry &entry) const;
    const std::optional<QString> &ownerFilter() const { return m_owner; }
    QDateTime now() const;

    // The placing of the appointments is stale: it is done again before the next paint or hit test.
    void invalidateLayout();
    void ensureLaidOut() const;
    virtual void layOut() = 0;

    virtual std::optional<Grip> gripAt(const QPoint &pos) const = 0;
    // How far, in minutes along the time axis, the pointer went from `from` to `to`.
    virtual double minutesBetween(const QPoint &from, const QPoint &to) const = 0;
    virtual void clickedEntry(const QString &id, const QPoint &pos);
    // A press and release in one place where no appointment is.
    virtual void clickedEmpty(const QPoint &pos) = 0;
    // Where the appointments are drawn (without headers), in viewport coordinates: a drag held near
    // its edges along the time axis scrolls.
    virtual QRect timeArea() const = 0;
    // The direction time runs in, for the resize cursor and the scrolling while dragging.
    virtual Qt::Orientation timeAxis() const { return Qt::Vertical; }
    // Moved times do not land on the grid (whole days in the month view).
    virtual bool dragSnaps() const { return true; }

    // Runs `emitter` once the current event is over, so a handler may take this view away.
    void emitAfterEvent(std::function<void()> emitter);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateCursor(const QPoint &pos);
    QScrollBar *timeScrollBar() const;
    // Moves the held appointment to follow the pointer at `pos`, counting what was scrolled since
    // the press.
    void followPointer(const QPoint &pos);
    void autoScroll();
    void endDrag();

    CalendarEntriesModel &m_entries;
    std::optional<QString> m_owner;
    Clock m_clock;
    EntryDrag m_drag;
    // Where the left button went down on empty time, until it comes up.
    std::optional<QPoint> m_emptyPress;
    QPoint m_pointer;
    QPoint m_scrollAtPress;
    QTimer *m_autoScroll;
    mutable bool m_layoutStale = true;
};

} // namespace hl
