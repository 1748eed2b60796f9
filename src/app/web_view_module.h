#pragma once

#include "features/ai/services/web_view_window_factory.h"

#include <QLibrary>

#include <memory>

namespace hl {

class ProviderContainer;

// The web-view windows, made by the module hearthloom-webview, which is loaded when the first one is
// asked for: linked into the program, QtWebEngine would load its libraries and make a GL context at
// every start, though most runs never show a web page. The module is looked for beside the program,
// then in the program's library folder.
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

    QString m_path;
    QLibrary m_library;
    std::unique_ptr<WebViewWindowFactory> m_factory;
};

// Gives the mind-map service of `providers` the module's windows; call it before anything there reads
// markmapServiceProvider.
void useWebViewModule(ProviderContainer &providers);

} // namespace hl
