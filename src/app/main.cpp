#include "app/startup.h"
#include "base/state/provider_container.h"
#include "features/ai/views/markmap_window_factory.h"
#include "ui/light_theme.h"

#include <QApplication>

#include <QCoroTask>

int main(int argc, char **argv)
{
    // Web views (the mind-map window) share GL contexts with the widgets; set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    hl::applyLightTheme(app);
    hl::useMarkmapWindows(hl::container());
    hl::Startup startup(hl::StartupServices::forProcess(hl::container()), hl::container());
    if (const std::optional<int> exitCode = QCoro::waitFor(startup.run(app.arguments().mid(1))))
        return *exitCode;
    return app.exec();
}
