/*
 * Shows a month as a fixed grid of day cells and answers the pane's questions about clicks and
 * drags on it. layOut() sorts the model's rows into m_starting by start day, and cellContent()
 * cuts a day's rows down to the chips that fit plus a count of the rest. Painting and gripAt()
 * both go through cellContent() and chipRect(), so a chip is gripped where it is drawn. m_starting
 * holds row numbers, not entries, so it is good only for the rows it was built from;
 * ensureLaidOut() has to come before it is read.
 */
#include "features/calendar/views/month_view.h"

#include "base/time/date_pattern.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_font.h"
#include "features/calendar/views/calendar_view_kind.h"
#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hl {

namespace {

// Six weeks hold the longest case: a 31-day month whose first is a Saturday has six days before
// it, and 6 + 31 = 37 cells are more than five weeks (35) but within 42.
constexpr int weeksShown = 6;
constexpr int daysShown = weeksShown * 7;
constexpr int dayNumberHeight = 24;
constexpr int chipGap = 2;
constexpr int chipMargin = 2;

} // namespace

MonthView::MonthView(CalendarEntriesModel &entries, QWidget *parent) : CalendarPane(entries, parent)
{
    // The cells divide the viewport's size among themselves, so there is nothing to scroll to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MonthView::setMonth(QDate date)
{
    // Reduced to the first of the month, so that two dates in the same month compare equal and
    // cause no new layout.
    const QDate first(date.year(), date.month(), 1);
    if (first == m_month)
        return;
    m_month = first;
    invalidateLayout();
}

QDate MonthView::firstDay() const
{
    return calendarPeriodStart(CalendarViewKind::Month, m_month);
}

QString MonthView::moreText(int more)
{
    return more > 0 ? QStringLiteral("+%1").arg(more) : QString();
}

void MonthView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    invalidateLayout();
}

// Groups the shown entries by the day they start. An entry that began before the first cell is
// left out even if it runs into the grid, and a day without entries gets no key.
void MonthView::layOut()
{
    m_starting.clear();
    const QDate first = firstDay();
    const QDate last = first.addDays(daysShown - 1);
    const QList<CalendarEntry> &rows = entries().rows();
    // Starts as plain numbers: comparing local date-times converts them each time.
    QHash<QDate, QList<std::pair<qint64, int>>> starting;
    for (int row = 0; row < rows.size(); ++row) {
        const CalendarEntry &entry = rows.at(row);
        const QDate day = entry.start.date();
        if (day >= first && day <= last && shows(entry))
            starting[day].append({entry.start.toMSecsSinceEpoch(), row});
    }
    for (auto day = starting.begin(); day != starting.end(); ++day) {
        QList<std::pair<qint64, int>> &byStart = day.value();
        // Only the start is compared, and the stable sort leaves equal starts in model order. Rows
        // 4 and 7 at 9:00 with row 5 at 8:30 become 5, 4, 7.
        std::stable_sort(byStart.begin(), byStart.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<int> &shownRows = m_starting[day.key()];
        shownRows.reserve(byStart.size());
        for (const auto &[start, row] : std::as_const(byStart))
            shownRows.append(row);
    }
}

// Five appointments on a day give three chips and `more` = 2; two give two chips and, since 2 - 3
// is negative, `more` = 0. A day missing from m_starting reads as an empty list.
MonthView::CellContent MonthView::cellContent(QDate date) const
{
    ensureLaidOut();
    CellContent content;
    const QList<int> starting = m_starting.value(date);
    for (int i = 0; i < std::min<qsizetype>(shownChips, starting.size()); ++i)
        content.chips.append(entries().rowAt(starting.at(i)).id);
    content.more = std::max<int>(0, int(starting.size()) - shownChips);
    return content;
}

// Day 9 after the first cell lies in column 2 of week 1, both counted from 0. Positions come from
// the undivided remainder-free doubles and are rounded at the end, so rounding errors do not add
// up across the columns. A date outside the grid gives an empty rectangle.
QRect MonthView::cellRect(QDate date) const
{
    const qint64 index = firstDay().daysTo(date);
    if (index < 0 || index >= daysShown)
        return {};
    const double width = viewport()->width() / 7.0;
    const double height = (viewport()->height() - dayNameHeight) / double(weeksShown);
    const int column = int(index % 7);
    const int week = int(index / 7);
    return QRectF(column * width, dayNameHeight + week * height, width, height).toRect();
}

// Clamps to the nearest edge cell, so a drag that leaves the viewport still has a cell to count
// from. The answer is -1 when the viewport leaves no room for cells.
int MonthView::cellIndexAt(const QPoint &pos) const
{
    const double width = viewport()->width() / 7.0;
    const double height = (viewport()->height() - dayNameHeight) / double(weeksShown);
    if (width <= 0 || height <= 0)
        return -1;
    const int column = std::clamp(int(pos.x() / width), 0, 6);
    const int week = std::clamp(int((pos.y() - dayNameHeight) / height), 0, weeksShown - 1);
    return week * 7 + column;
}

// A point that passes this test lies below the day names and inside the viewport, so the cells
// have a positive size and cellIndexAt() cannot answer -1 here.
QDate MonthView::dateAt(const QPoint &pos) const
{
    if (!viewport()->rect().contains(pos) || pos.y() < dayNameHeight)
        return {};
    return firstDay().addDays(cellIndexAt(pos));
}

// In a cell whose top is 30, chips 0 to 2 start at 54, 68 and 82. The index one past the last
// chip, here 3 at 96, is where paintCell() puts the "+n" line.
QRectF MonthView::chipRect(QDate date, int index) const
{
    const QRectF cell = cellRect(date);
    return QRectF(cell.left() + chipMargin, cell.top() + dayNumberHeight + index * (chipHeight + chipGap),
                  cell.width() - 2 * chipMargin, chipHeight);
}

// The day is found first and only its own chips are tested, so the part of a chip cut off at the
// bottom of a low cell cannot be gripped from the cell below. The day number and the "+n" line
// have no grip.
std::optional<CalendarPane::Grip> MonthView::gripAt(const QPoint &pos) const
{
    const QDate date = dateAt(pos);
    if (!date.isValid())
        return std::nullopt;
    const CellContent content = cellContent(date);
    for (int i = 0; i < content.chips.size(); ++i) {
        if (chipRect(date, i).contains(pos))
            return Grip{.id = content.chips.at(i)};
    }
    return std::nullopt;
}

double MonthView::minutesBetween(const QPoint &from, const QPoint &to) const
{
    // Counts whole cells, so moving within a cell is 0. From cell 3 to cell 12 is 9 days, or 12960
    // minutes; a move backwards is negative.
    return double(cellIndexAt(to) - cellIndexAt(from)) * 24 * 60;
}

void MonthView::clickedEntry(const QString &, const QPoint &pos)
{
    // A chip stands for its day here: the click chooses the day, as on the rest of the cell.
    const QDate date = dateAt(pos);
    if (date.isValid())
        emitAfterEvent([this, date] { Q_EMIT dateActivated(date); });
}

// A click on the row of day names has no valid date and chooses nothing.
void MonthView::clickedEmpty(const QPoint &pos)
{
    const QDate date = dateAt(pos);
    if (date.isValid())
        emitAfterEvent([this, date] { Q_EMIT dateActivated(date); });
}

void MonthView::paintEvent(QPaintEvent *)
{
    ensureLaidOut();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), theme::pageBackground);
    const double width = viewport()->width() / 7.0;
    painter.setPen(theme::text);
    painter.setFont(calendarFont(font(), 12, true));
    for (int column = 0; column < 7; ++column) {
        // The names are taken from the dates of the first row, so they follow whatever weekday the
        // grid starts on.
        const QDateTime day(firstDay().addDays(column), QTime(0, 0));
        painter.drawText(QRectF(column * width, 0, width, dayNameHeight), Qt::AlignCenter,
                         formatDatePattern(day, u"EEE"));
    }
    for (int index = 0; index < daysShown; ++index)
        paintCell(painter, firstDay().addDays(index));
    // Comes after the cells, so that the dragged chip and its frame lie on top of them.
    paintDragged(painter);
}

void MonthView::paintCell(QPainter &painter, QDate date) const
{
    const QRectF cell = cellRect(date);
    painter.setPen(QPen(theme::lightGrey, 0.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);

    const QRectF number(cell.left(), cell.top() + 1, cell.width(), dayNumberHeight - 2);
    const bool today = date == now().date();
    if (today) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::selection);
        const double diameter = number.height();
        painter.drawEllipse(QRectF(number.center().x() - diameter / 2, number.top(), diameter, diameter));
        painter.restore();
    }
    painter.setPen(today ? theme::todayText : theme::text);
    painter.setFont(calendarFont(font(), 14, today));
    painter.drawText(number, Qt::AlignCenter, QString::number(date.day()));

    const CellContent content = cellContent(date);
    const QFont chipFont = calendarFont(font(), 12);
    const QFontMetricsF chipMetrics(chipFont);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(chipFont);
    // In a low cell the chips would run into the week below; the clip cuts them off, and the
    // restore at the end lifts it again.
    painter.setClipRect(cell);
    for (int i = 0; i < content.chips.size(); ++i) {
        const CalendarEntry &entry = entries().rowAt(entries().rowOfKey(content.chips.at(i)));
        const bool dragged = drag().active && drag().id == entry.id;
        painter.setOpacity(dragged ? 0.35 : 1);
        const QRectF chip = chipRect(date, i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        painter.drawRoundedRect(chip, 2, 2);
        painter.setPen(theme::onTile);
        painter.drawText(chip.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         chipMetrics.elidedText(entry.subject, Qt::ElideRight, chip.width() - 4));
    }
    // The last chip may have been the dragged one, drawn at 0.35, and the "+n" line must not
    // inherit that.
    painter.setOpacity(1);
    if (content.more > 0) {
        const QRectF chip = chipRect(date, int(content.chips.size()));
        painter.setPen(theme::grey);
        painter.setFont(calendarFont(font(), 9));
        painter.drawText(chip.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         moreText(content.more));
    }
    painter.restore();
}

void MonthView::paintDragged(QPainter &painter) const
{
    if (!drag().active)
        return;
    // The row is -1 once the entry is no longer in the model, and the target is empty when the
    // drag points to a day outside the grid; nothing is drawn in either case.
    const int row = entries().rowOfKey(drag().id);
    const QRect target = cellRect(drag().start.date());
    if (row < 0 || target.isEmpty())
        return;
    // The day it would land on, marked as a chosen cell, with the chip on top of its others.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::blue, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the one-pixel outline inside the cell.
    painter.drawRoundedRect(QRectF(target).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const CalendarEntry &entry = entries().rowAt(row);
    const QRectF chip = chipRect(drag().start.date(), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(entry.colour);
    painter.drawRoundedRect(chip, 2, 2);
    const QFont chipFont = calendarFont(font(), 12);
    painter.setFont(chipFont);
    painter.setPen(theme::onTile);
    painter.drawText(chip.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(chipFont).elidedText(entry.subject, Qt::ElideRight, chip.width() - 4));
    painter.restore();
}

} // namespace hl

#include "moc_month_view.cpp"
