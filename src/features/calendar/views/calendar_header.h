#pragma once

#include "features/calendar/views/calendar_view_kind.h"

#include <QWidget>

class QButtonGroup;
class QLabel;

namespace hl {

// The bar above the calendar: the period back and forward, a way back to today, the title of the
// period shown in the middle, and the switch between the views.
class CalendarHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 60;

    explicit CalendarHeader(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setView(CalendarViewKind kind);

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void todayRequested();
    void viewChosen(CalendarViewKind kind);

private:
    QLabel *m_title;
    QButtonGroup *m_views;
};

} // namespace hl
