#pragma once

#include <QLabel>

namespace hl {

// The scenario builder of the automation page. Until the page itself is built it only shows its name.
class NewScenarioScreen : public QLabel
{
    Q_OBJECT
public:
    explicit NewScenarioScreen(QWidget *parent = nullptr);
};

} // namespace hl
