#pragma once

#include "features/ai/models/web_view_window_factory.h"

namespace hl {

// Makes the real mind-map windows; the web-view module hands it to the app (useWebViewModule).
class MarkmapWindowFactory : public WebViewWindowFactory
{
public:
    bool isAvailable() const override;
    WebViewWindow *createWindow(const WebViewWindowConfig &config) override;
};

} // namespace hl
