#include "app/web_view_module.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/services/markmap_service.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace hl {

namespace {

const QString moduleFileName = QStringLiteral("hearthloom-webview.so");
using CreateFactory = WebViewWindowFactory *(*)();

} // namespace

WebViewModule::WebViewModule(QString path) : m_path(std::move(path))
{
}

// The module stays loaded to the end: the windows it made may outlive this factory.
WebViewModule::~WebViewModule() = default;

QString WebViewModule::modulePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(moduleFileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(programFolder.filePath(QStringLiteral(HL_WEB_VIEW_MODULE_DIR))).filePath(moduleFileName);
}

bool WebViewModule::isAvailable() const
{
    // Web views need the widget application; a console-only process has none.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr &&
           (m_factory || QFileInfo::exists(m_path));
}

WebViewWindow *WebViewModule::createWindow(const WebViewWindowConfig &config)
{
    return factory().createWindow(config);
}

WebViewWindowFactory &WebViewModule::factory()
{
    if (m_factory)
        return *m_factory;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    m_library.setFileName(m_path);
    // Every reference bound on loading: one the program cannot satisfy fails here, with its name in
    // the error, instead of ending the program when a page first calls it.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto create = reinterpret_cast<CreateFactory>(m_library.resolve("hl_createWebViewWindowFactory"));
    if (!create) {
        printLine(QStringLiteral("The web-view module could not be loaded: ") + m_library.errorString());
        throw AppException(QStringLiteral("웹뷰를 사용할 수 없습니다."));
    }
    m_factory.reset(create());
    return *m_factory;
}

void useWebViewModule(ProviderContainer &providers)
{
    providers.overrideWith(markmapServiceProvider, [](Ref &) {
        auto service = std::make_shared<MarkmapService>();
        service->setWebViewFactory(std::make_unique<WebViewModule>());
        return service;
    });
}

} // namespace hl
