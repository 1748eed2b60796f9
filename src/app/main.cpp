#include "app/startup.h"
#include "base/state/provider_container.h"
#include "ui/light_theme.h"

#include <QApplication>

#include <QCoroTask>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    hl::applyLightTheme(app);
    hl::Startup startup(hl::StartupServices::forProcess(), hl::container());
    if (const std::optional<int> exitCode = QCoro::waitFor(startup.run(app.arguments().mid(1))))
        return *exitCode;
    return app.exec();
}
