// The first drawing of a fresh process, for the black-frame benchmark: the application made as the
// program's main makes it, a main window of the program's size and look, and, once that window has
// painted, a drawing screen from the drawing module laid into it, as the notes page lays one in.
// It writes to the error output:
//   "window x=<x> y=<y> w=<width> h=<height>"  the window's place on screen, after its first frame
//   "drawing-requested"                         just before the drawing screen is made
//   "drawing-loaded"                            once the screen shows its page (its loading
//                                               indicator is gone)
#include "features/canvas/models/canvas_model.h"
#include "features/canvas/views/drawing_view_module.h"
#include "ui/custom_loading_indicator.h"
#include "ui/first_frame.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A pause between the first frame and the drawing, so that the benchmark sees the window before.
constexpr int kDrawingDelayMs = 300;
constexpr int kLoadPollMs = 20;

void report(const QByteArray &line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    hl::applyLightTheme(app);

    QMainWindow window;
    window.setMinimumSize(1150, 600);
    window.resize(window.minimumSize());
    auto *central = new QWidget;
    auto *columns = new QHBoxLayout(central);
    columns->addWidget(new QLabel(QStringLiteral("노트")));
    auto *host = new QWidget;
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(new QLabel(QStringLiteral("새 캔버스")));
    columns->addWidget(host, 1);
    window.setCentralWidget(central);

    auto *firstFrame = new hl::FirstFrame(&window);
    hl::DrawingViewModule module{QStringLiteral(HL_DRAWING_MODULE_PATH)};
    QObject::connect(firstFrame, &hl::FirstFrame::shown, &window, [&] {
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        report(QStringLiteral("window x=%1 y=%2 w=%3 h=%4")
                   .arg(origin.x())
                   .arg(origin.y())
                   .arg(window.width())
                   .arg(window.height())
                   .toLatin1());
        QTimer::singleShot(kDrawingDelayMs, &window, [&] {
            report("drawing-requested");
            auto canvas = std::make_shared<hl::CanvasModel>();
            canvas->title = QStringLiteral("새 캔버스");
            QWidget *drawing = module.create(
                canvas, [](std::shared_ptr<hl::CanvasModel>) {}, host);
            hostLayout->addWidget(drawing, 1);
            auto *poll = new QTimer(drawing);
            QObject::connect(poll, &QTimer::timeout, drawing, [poll] {
                // The page and its indicator stand in a window of their own, not below the screen.
                const QWidgetList widgets = QApplication::allWidgets();
                QList<const QWidget *> indicators;
                for (const QWidget *widget : widgets) {
                    if (qobject_cast<const hl::CustomLoadingIndicator *>(widget))
                        indicators << widget;
                }
                if (std::none_of(indicators.cbegin(), indicators.cend(),
                                 [](const QWidget *indicator) { return indicator->isVisible(); })) {
                    poll->stop();
                    report("drawing-loaded");
                }
            });
            poll->start(kLoadPollMs);
        });
    });
    window.show();
    return app.exec();
}
