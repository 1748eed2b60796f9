#pragma once

#include <QLabel>

namespace hl {

// The calendar page. Until the page itself is built it only shows its name.
class CalendarScreen : public QLabel
{
    Q_OBJECT
public:
    explicit CalendarScreen(QWidget *parent = nullptr);
};

} // namespace hl
