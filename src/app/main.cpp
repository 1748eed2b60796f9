#include "app/startup.h"
#include "base/state/provider_container.h"
#include "features/ai/services/markmap_service.h"
#include "features/ai/views/markmap_window_factory.h"
#include "ui/light_theme.h"

#include <QApplication>

#include <QCoroTask>

#include <memory>

int main(int argc, char **argv)
{
    // Web views (the mind-map window) share GL contexts with the widgets; set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    hl::applyLightTheme(app);
    hl::MarkmapService::instance().setWebViewFactory(std::make_unique<hl::MarkmapWindowFactory>());
    hl::Startup startup(hl::StartupServices::forProcess(), hl::container());
    if (const std::optional<int> exitCode = QCoro::waitFor(startup.run(app.arguments().mid(1))))
        return *exitCode;
    return app.exec();
}
