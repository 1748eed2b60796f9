#pragma once

namespace hl {

// Sends the process's notifications to the desktop's notification service, falling back to tray
// balloons where none answers. Needs the application object; call it before the service's first toast.
void useDesktopNotifications();

} // namespace hl
