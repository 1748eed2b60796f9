#pragma once

#include "features/ai/models/web_view_window.h"
#include "features/ai/models/web_view_window_config.h"

namespace hl {

// Makes separate web-view windows; the widget layer provides the real one, tests a fake.
class WebViewWindowFactory
{
public:
    virtual ~WebViewWindowFactory() = default;

    virtual bool isAvailable() const = 0;
    // The handle of a new, not yet shown window; it lives as long as the window. Throws AppException
    // when no window can be made.
    virtual WebViewWindow *createWindow(const WebViewWindowConfig &config) = 0;
};

} // namespace hl
