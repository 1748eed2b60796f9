#include "features/automation/views/new_scenario_screen.h"

namespace hl {

NewScenarioScreen::NewScenarioScreen(QWidget *parent) : QLabel(QStringLiteral("NewScenarioScreen"), parent)
{
    setObjectName(QStringLiteral("NewScenarioScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace hl
