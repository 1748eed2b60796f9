// The yardstick of the start-up benchmark: an empty main window with one Korean label, started and
// probed the same way as the app, so that the two figures differ only by what the app adds. The label
// loads a Korean font, as the app's first page must.
#include "ui/first_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1150, 600);
    window.setCentralWidget(new QLabel(QStringLiteral("로그인하기")));
    new hl::FirstFrame(&window);
    window.show();
    return app.exec();
}
