#pragma once

#include <QDateTime>
#include <QDialog>

#include <QCoroTask>

#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace hl {

// Picks a date (2000-01-01 to 2101-01-01) and a time of day, starting from the value shown.
class DateTimePickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DateTimePickerDialog(const QDateTime &initial, QWidget *parent = nullptr);

    QDateTime picked() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QTimeEdit *timeEdit() const { return m_time; }

    // Opens the picker over `parent`; none when it is cancelled.
    static QCoro::Task<std::optional<QDateTime>> pick(QWidget *parent, QDateTime initial);

private:
    QCalendarWidget *m_calendar;
    QTimeEdit *m_time;
};

} // namespace hl
