#pragma once

#include <QString>

namespace hl::localbackend {

// One caption line of a video, times in seconds.
struct CaptionSegment
{
    double start = 0;
    double duration = 0;
    QString text;
};

} // namespace hl::localbackend
