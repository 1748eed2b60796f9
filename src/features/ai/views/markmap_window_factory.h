#pragma once

#include "features/ai/services/web_view_window_factory.h"

namespace hl {

// Makes the real mind-map windows; the app installs it into MarkmapService at start-up.
class MarkmapWindowFactory : public WebViewWindowFactory
{
public:
    bool isAvailable() const override;
    WebViewWindow *createWindow(const WebViewWindowConfig &config) override;
};

} // namespace hl
