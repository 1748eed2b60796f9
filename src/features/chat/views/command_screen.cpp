#include "features/chat/views/command_screen.h"

namespace hl {

CommandScreen::CommandScreen(QWidget *parent) : QLabel(QStringLiteral("CommandScreen"), parent)
{
    setObjectName(QStringLiteral("CommandScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
