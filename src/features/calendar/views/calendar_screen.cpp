#include "features/calendar/views/calendar_screen.h"

namespace hl {

CalendarScreen::CalendarScreen(QWidget *parent) : QLabel(QStringLiteral("CalendarScreen"), parent)
{
    setObjectName(QStringLiteral("CalendarScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
