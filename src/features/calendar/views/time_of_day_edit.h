#pragma once

#include <QTimeEdit>

namespace hl {

// A time of day ("HH:mm") that takes a time typed over the whole of it: with everything selected, a
// plain time field keeps the hour and takes only the minutes ("14:00", select all, "13:32" gave
// 14:32), since the first digit alone cannot stand for the whole time. Here typing over everything
// starts again at the hour.
class TimeOfDayEdit : public QTimeEdit
{
    Q_OBJECT
public:
    explicit TimeOfDayEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace hl
