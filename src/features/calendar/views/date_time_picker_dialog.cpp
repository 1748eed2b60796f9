/*
 * Lets the user choose a day in a calendar and a time below it, and joins the two into one value.
 * The static function is the whole path: it builds the dialog, suspends until it is closed, and
 * reads the chosen value only after OK.
 */
#include "features/calendar/views/date_time_picker_dialog.h"

#include "features/calendar/views/time_of_day_edit.h"
#include "ui/await_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace hl {

DateTimePickerDialog::DateTimePickerDialog(const QDateTime &initial, QWidget *parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this)), m_time(new TimeOfDayEdit(this))
{
    setWindowTitle(QStringLiteral("날짜와 시간 선택"));
    m_calendar->setDateRange(QDate(2000, 1, 1), QDate(2101, 1, 1));
    // A date outside the range set above is moved to the nearer bound.
    m_calendar->setSelectedDate(initial.date());
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_time->setTime(initial.time());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(m_time);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QDateTime DateTimePickerDialog::picked() const
{
    // What is typed counts even before the field loses focus.
    m_time->interpretText();
    // Only hour and minute are kept, so 09:30:45 comes back as 09:30:00, in local time.
    return QDateTime(m_calendar->selectedDate(), QTime(m_time->time().hour(), m_time->time().minute()));
}

QCoro::Task<std::optional<QDateTime>> DateTimePickerDialog::pick(QWidget *parent, QDateTime initial)
{
    // The dialog deletes itself on closing and may go earlier with its parent. The guarded pointer
    // then turns null, which is why it is tested before the result is read.
    QPointer<DateTimePickerDialog> dialog = new DateTimePickerDialog(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->picked();
}

} // namespace hl

#include "moc_date_time_picker_dialog.cpp"
