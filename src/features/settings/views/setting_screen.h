#pragma once

#include <QLabel>

namespace hl {

// The settings page. Until the page itself is built it only shows its name.
class SettingScreen : public QLabel
{
    Q_OBJECT
public:
    explicit SettingScreen(QWidget *parent = nullptr);
};

} // namespace hl
