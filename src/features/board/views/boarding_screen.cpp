#include "features/board/views/boarding_screen.h"

namespace hl {

BoardingScreen::BoardingScreen(QWidget *parent) : QLabel(QStringLiteral("BoardingScreen"), parent)
{
    setObjectName(QStringLiteral("BoardingScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
