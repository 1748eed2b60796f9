#include "features/settings/views/setting_screen.h"

namespace hl {

SettingScreen::SettingScreen(QWidget *parent) : QLabel(QStringLiteral("SettingScreen"), parent)
{
    setObjectName(QStringLiteral("SettingScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
