#pragma once

#include "features/calendar/views/calendar_pane.h"
#include "features/calendar/views/calendar_resource.h"

#include <QDate>
#include <QList>
#include <QRectF>

namespace hl {

// The timeline week and month views: time runs from left to right in 60-minute slots, one row per
// resource under a panel of their names and pictures. An appointment is drawn in the row of every
// listed resource it belongs to; those that overlap in a row share its height. Only what is in view
// is painted, so a month of hours stays cheap.
class TimelineView : public CalendarPane
{
    Q_OBJECT
public:
    static constexpr int resourcePanelWidth = 75;
    static constexpr int dateRowHeight = 26;
    static constexpr int hourRowHeight = 24;
    static constexpr int headerHeight = dateRowHeight + hourRowHeight;
    static constexpr int hourWidth = 60;
    static constexpr int rowHeight = 60;

    explicit TimelineView(CalendarEntriesModel &entries, QWidget *parent = nullptr);

    void setDays(QDate first, int count);
    QDate firstDay() const { return m_first; }
    int dayCount() const { return m_days; }
    void setResources(const QList<CalendarResource> &resources);
    const QList<CalendarResource> &resources() const { return m_resources; }
    // Scrolls so that `time` stands at the left of the rows.
    void scrollToTime(const QDateTime &time);

    // The time under `pos`, or an invalid time outside the rows.
    QDateTime timeAt(const QPoint &pos) const;
    // The id of the resource row under `pos`, or nothing.
    QString resourceAt(const QPoint &pos) const;
    // Where the appointment is drawn in the row of `resourceId`, in viewport coordinates; empty when
    // it is not shown there.
    QRect entryRect(const QString &id, const QString &resourceId) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void layOut() override;
    std::optional<Grip> gripAt(const QPoint &pos) const override;
    double minutesBetween(const QPoint &from, const QPoint &to) const override;
    void clickedEmpty(const QPoint &pos) override;
    QRect timeArea() const override { return rowsRect(); }
    Qt::Orientation timeAxis() const override { return Qt::Horizontal; }

private:
    QRect rowsRect() const;
    QPointF offset() const;
    double xOfSeconds(qint64 seconds) const;
    QDateTime periodStart() const;
    void updateScrollRanges();

    void paintGrid(QPainter &painter) const;
    // Where the held appointment would go, in viewport coordinates.
    QList<QRectF> heldPieces() const;
    void paintNowLine(QPainter &painter) const;
    void paintHeader(QPainter &painter) const;
    void paintResources(QPainter &painter) const;

    QDate m_first = QDate::currentDate();
    int m_days = 7;
    QList<CalendarResource> m_resources;
    // One piece per appointment and resource row it is drawn in.
    QList<PlacedTile> m_tiles;
};

} // namespace hl
