#pragma once

#include "features/ai/services/web_view_window_factory.h"

namespace hl {

class ProviderContainer;

// Makes the real mind-map windows; the app installs it with useMarkmapWindows.
class MarkmapWindowFactory : public WebViewWindowFactory
{
public:
    bool isAvailable() const override;
    WebViewWindow *createWindow(const WebViewWindowConfig &config) override;
};

// Gives the mind-map service of `providers` the real windows; call it before anything there reads
// markmapServiceProvider.
void useMarkmapWindows(ProviderContainer &providers);

} // namespace hl
