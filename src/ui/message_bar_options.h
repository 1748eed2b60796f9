#pragma once

#include "ui/theme_colors.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <functional>

namespace hl {

struct MessageBarOptions
{
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    QColor colour = theme::messageDark;
    QString actionLabel; // empty: no action button
    std::function<void()> onAction;
};

} // namespace hl
