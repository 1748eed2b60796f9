#pragma once

#include "features/calendar/views/calendar_pane.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace hl {

// The month view: six weeks from the Sunday on or before the first of the month, under a row of day
// names. Each cell holds its day number and a chip for each of the first three appointments that
// start that day (one running over several days is shown on its first), then "+n" for the rest. A
// click on a cell, chips included, chooses its day; a chip dragged to another cell moves the
// appointment by whole days.
class MonthView : public CalendarPane
{
    Q_OBJECT
public:
    static constexpr int dayNameHeight = 30;
    static constexpr int chipHeight = 12;
    static constexpr int shownChips = 3;

    // What a cell shows: the ids of its chips, and how many more start that day.
    struct CellContent
    {
        QStringList chips;
        int more = 0;
    };

    explicit MonthView(CalendarEntriesModel &entries, QWidget *parent = nullptr);

    // Shows the month of `date`.
    void setMonth(QDate date);
    QDate month() const { return m_month; }
    QDate firstDay() const;

    CellContent cellContent(QDate date) const;
    // The day of the cell under `pos`, or an invalid date outside the cells.
    QDate dateAt(const QPoint &pos) const;
    QRect cellRect(QDate date) const;
    // The text of the line under the chips ("+2"), or nothing.
    static QString moreText(int more);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void layOut() override;
    std::optional<Grip> gripAt(const QPoint &pos) const override;
    double minutesBetween(const QPoint &from, const QPoint &to) const override;
    void clickedEntry(const QString &id, const QPoint &pos) override;
    void clickedEmpty(const QPoint &pos) override;
    QRect timeArea() const override { return viewport()->rect(); }
    bool dragSnaps() const override { return false; }

private:
    QRectF chipRect(QDate date, int index) const;
    int cellIndexAt(const QPoint &pos) const;
    void paintCell(QPainter &painter, QDate date) const;
    void paintDragged(QPainter &painter) const;

    QDate m_month = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The rows of the appointments starting on each shown day, by start.
    QHash<QDate, QList<int>> m_starting;
};

} // namespace hl
