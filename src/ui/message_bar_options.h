#pragma once

#include "base/error/notice.h"

#include <QString>

#include <chrono>
#include <functional>

namespace hl {

struct MessageBarOptions
{
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    // Picks the bar's colour (noticeColour()): views say what the message is, never which colour.
    Severity severity = Severity::Info;
    QString actionLabel; // empty: no action button
    std::function<void()> onAction;
};

} // namespace hl
