#include "app/placeholder_router.h"
#include "app/root_window.h"
#include "ui/light_theme.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    hl::applyLightTheme(app);
    hl::RootWindow window;
    window.setRouter(hl::makePlaceholderRouter());
    window.present();
    return app.exec();
}
