// The yardstick of the start-up benchmark: an empty main window, started and probed the same way as
// the app, so that the two figures differ only by what the app adds.
#include "ui/first_frame.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1150, 600);
    new hl::FirstFrame(&window);
    window.show();
    return app.exec();
}
