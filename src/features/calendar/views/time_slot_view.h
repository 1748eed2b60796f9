#pragma once

#include "features/calendar/views/calendar_pane.h"

#include <QDate>
#include <QList>
#include <QRectF>

namespace hl {

// The day, week and work-week views: one column per day under a row of day names and dates, the 24
// hours down the side in 60-minute slots 40 high. Appointments that overlap stand side by side in
// their column; one that runs past midnight is drawn in every day it covers. Saturday and Sunday are
// shaded as days off and a line marks the current time.
class TimeSlotView : public CalendarPane
{
    Q_OBJECT
public:
    static constexpr int hourHeight = 40;
    static constexpr int headerHeight = 56;
    static constexpr int gutterWidth = 60;

    explicit TimeSlotView(CalendarEntriesModel &entries, QWidget *parent = nullptr);

    void setDays(QDate first, int count);
    QDate firstDay() const { return m_first; }
    int dayCount() const { return m_days; }
    // Scrolls so that `time` stands at the top of the hours.
    void scrollToTime(QTime time);

    // The time under `pos`, or an invalid time outside the hours.
    QDateTime timeAt(const QPoint &pos) const;
    // Where the first piece of the appointment is drawn, in viewport coordinates; empty when it is
    // not shown.
    QRect entryRect(const QString &id) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void layOut() override;
    std::optional<Grip> gripAt(const QPoint &pos) const override;
    double minutesBetween(const QPoint &from, const QPoint &to) const override;
    void clickedEmpty(const QPoint &pos) override;
    QRect timeArea() const override { return gridRect(); }

private:
    QRect gridRect() const;
    double columnWidth() const;
    int columnAt(int x) const;
    QRectF toViewport(const QRectF &content) const;
    double yOfSeconds(qint64 seconds) const;
    void updateScrollRange();
    // The pieces of [start, end) in the shown days, across the whole width of their columns.
    QList<QRectF> piecesOf(const QDateTime &start, const QDateTime &end) const;

    void paintGrid(QPainter &painter) const;
    // Where the held appointment would go, in viewport coordinates.
    QList<QRectF> heldPieces() const;
    void paintNowLine(QPainter &painter) const;
    void paintHeader(QPainter &painter) const;
    void paintGutter(QPainter &painter) const;

    QDate m_first = QDate::currentDate();
    int m_days = 1;
    // One piece per appointment and day it falls on.
    QList<PlacedTile> m_tiles;
};

} // namespace hl
