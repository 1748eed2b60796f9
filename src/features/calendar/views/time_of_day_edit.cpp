/*
 * Sends a digit typed over a full selection to the hour section, then leaves the key to QTimeEdit.
 */
#include "features/calendar/views/time_of_day_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace hl {

TimeOfDayEdit::TimeOfDayEdit(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
}

void TimeOfDayEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool wholeSelected =
        lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text();
    // The section must change before the base class handles the key, since the digit goes to the
    // current section.
    if (wholeSelected && !typed.isEmpty() && typed.at(0).isDigit())
        setSelectedSection(QDateTimeEdit::HourSection);
    QTimeEdit::keyPressEvent(event);
}

} // namespace hl

#include "moc_time_of_day_edit.cpp"
