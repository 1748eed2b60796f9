#pragma once

#include <QLabel>

namespace hl {

// The community board page. Until the page itself is built it only shows its name.
class BoardingScreen : public QLabel
{
    Q_OBJECT
public:
    explicit BoardingScreen(QWidget *parent = nullptr);
};

} // namespace hl
