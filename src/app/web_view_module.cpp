/*
 * Makes web-view windows through a factory that lives in a separately loaded module. The first
 * createWindow call resolves the module's entry function and keeps the factory it returns; later
 * calls reuse it. useWebViewModule plugs this into the mind-map service.
 */
#include "app/web_view_module.h"

#include "base/state/provider_container.h"
#include "features/ai/services/markmap_service.h"

#include <QFileInfo>

namespace hl {

namespace {

const QString moduleFileName = QStringLiteral("hearthloom-webview.so");
using CreateFactory = WebViewWindowFactory *(*)();

} // namespace

WebViewModule::WebViewModule(QString path)
    : m_module(std::move(path), QStringLiteral("웹뷰를 사용할 수 없습니다."),
               LoadableModule::Drawing::WebEngine)
{
}

// The module stays loaded to the end: the windows it made may outlive this factory.
WebViewModule::~WebViewModule() = default;

QString WebViewModule::modulePath()
{
    return LoadableModule::locate(moduleFileName, QStringLiteral(HL_WEB_VIEW_MODULE_DIR));
}

bool WebViewModule::isAvailable() const
{
    return m_module.isAvailable();
}

WebViewWindow *WebViewModule::createWindow(const WebViewWindowConfig &config)
{
    return factory().createWindow(config);
}

// The factory's code lives in the module, so m_module is declared before m_factory: members are
// destroyed in reverse order, and the factory goes first.
WebViewWindowFactory &WebViewModule::factory()
{
    if (!m_factory) {
        // The cast is unchecked: the module's exported function must match CreateFactory exactly,
        // taking nothing and returning a factory this object then owns.
        const auto create = reinterpret_cast<CreateFactory>(
            m_module.entry("hl_createWebViewWindowFactory", QStringLiteral("web-view")));
        m_factory.reset(create());
    }
    return *m_factory;
}

void useWebViewModule(ProviderContainer &providers)
{
    providers.overrideWith(markmapServiceProvider, [](Ref &ref) {
        auto service = std::make_shared<MarkmapService>(ref.watch(llm::llmEndpointsProvider));
        service->setWebViewFactory(std::make_unique<WebViewModule>());
        return service;
    });
}

} // namespace hl
