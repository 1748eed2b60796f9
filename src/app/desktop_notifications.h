#pragma once

namespace hl {

class ProviderContainer;

// Makes the notification service of `providers` send to the desktop's notification service, falling
// back to tray balloons where none answers. Needs the application object; call it before anything
// there reads notificationServiceProvider.
void useDesktopNotifications(ProviderContainer &providers);

} // namespace hl
