#pragma once

#include <QString>

namespace hl {

// One toast: the title on the first line, the body on the second. The tag (with the group) names the
// toast, so a later call can take it back from the notification centre.
struct DesktopNotification
{
    QString title;
    QString body;
    QString tag;
    QString group;
    QString payload;
};

} // namespace hl
