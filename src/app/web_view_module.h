#pragma once

#include "features/ai/models/web_view_window_factory.h"
#include "ui/loadable_module.h"

#include <memory>

namespace hl {

class ProviderContainer;

// The web-view windows, made by the module hearthloom-webview, loaded when the first one is asked for.
class WebViewModule : public WebViewWindowFactory
{
public:
    // `path`: the module file; by default the one found beside the program or in its library folder.
    explicit WebViewModule(QString path = modulePath());
    ~WebViewModule() override;

    bool isAvailable() const override;
    WebViewWindow *createWindow(const WebViewWindowConfig &config) override;

    static QString modulePath();

private:
    WebViewWindowFactory &factory();

    LoadableModule m_module;
    std::unique_ptr<WebViewWindowFactory> m_factory;
};

// Gives the mind-map service of `providers` the module's windows; call it before anything there reads
// markmapServiceProvider.
void useWebViewModule(ProviderContainer &providers);

} // namespace hl
