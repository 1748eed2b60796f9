// The drawing screen with the bundled page: opening a canvas until its stored scene is on the page
// (2,000 shapes against an empty canvas), and the memory the open screen holds once idle (the program
// with its browser processes, against the program before the screen). Goals: a 2,000-shape canvas
// opens within 3 s of an empty one; an idle screen costs under 400 MB.
#include "features/canvas/views/excalidraw_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QString sceneWithShapes(int count)
{
    // An empty canvas has no content at all, rather than a scene with an empty element list.
    if (count == 0)
        return {};
    QJsonArray elements;
    for (int i = 0; i < count; ++i) {
        elements.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("shape-%1").arg(i)},
            {QStringLiteral("type"), i % 2 ? QStringLiteral("ellipse") : QStringLiteral("rectangle")},
            {QStringLiteral("x"), (i % 50) * 40},
            {QStringLiteral("y"), (i / 50) * 40},
            {QStringLiteral("width"), 30},
            {QStringLiteral("height"), 30}});
    }
    const QJsonObject scene{{QStringLiteral("type"), QStringLiteral("excalidraw")},
                            {QStringLiteral("version"), 2},
                            {QStringLiteral("elements"), elements},
                            {QStringLiteral("appState"), QJsonObject()},
                            {QStringLiteral("files"), QJsonObject()}};
    return QString::fromUtf8(QJsonDocument(scene).toJson(QJsonDocument::Compact));
}

hl::ExcalidrawScreen::Options options(const QTemporaryDir &profile)
{
    hl::ExcalidrawScreen::Options options;
    options.pagePath = QStringLiteral(HL_DRAWING_PAGE);
    // Only the path is passed on, so the temporary folder must outlive the screen that uses it.
    options.profileFolder = profile.path();
    // Answers at once with an empty path, so no folder dialog can hold up the run.
    options.pickFolder = []() -> QCoro::Task<QString> { co_return QString(); };
    return options;
}

// Chromium refuses to start as root inside its sandbox.
void allowRoot()
{
    // Has to be set before the browser engine starts, which is why both benchmarks call this
    // first.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool waitLoaded(hl::ExcalidrawScreen &screen, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!screen.isContentLoaded() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Asks again rather than reporting the timeout, so a page that finished during the last pass
    // still counts as loaded.
    return screen.isContentLoaded();
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Runs events instead of sleeping, so the page's work in this process goes on while the time
    // passes.
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Resident memory of this process and every process below it (the browser's), in MB.
double residentMegabytes(pid_t root)
{
    double kilobytes = 0;
    QList<pid_t> pending{root};
    // The process list is read once, so a process started during the walk is missed. One that has
    // ended in the meantime fails to open and adds nothing.
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (!pending.isEmpty()) {
        const pid_t pid = pending.takeFirst();
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    kilobytes += line.mid(6).trimmed().split(' ').first().toDouble();
        }
        for (const QString &entry : all) {
            bool number = false;
            const pid_t child = entry.toInt(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The process name stands in parentheses and may itself hold spaces or parentheses, so
            // the split starts after the last one. "42 (a b) S 7 ..." leaves "S 7 ...", where
            // field 0 is the state and field 1 the parent's id.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toInt() == pid)
                pending.append(child);
        }
    }
    return kilobytes / 1024.0;
}

void BM_OpenCanvas(benchmark::State &state)
{
    allowRoot();
    const int shapes = int(state.range(0));
    const QString content = sceneWithShapes(shapes);
    // Shared by the three rounds, so the later ones open with whatever profile data the earlier
    // ones left. It is declared outside the loop and so outlives each screen.
    QTemporaryDir profile;
    for (auto _ : state) {
        auto canvas = std::make_shared<hl::CanvasModel>();
        canvas->title = QStringLiteral("bench");
        canvas->content = content;
        QElapsedTimer clock;
        // The clock starts before the screen is built, so creating the web view and loading the
        // page are included; making the scene and closing the screen are not.
        clock.start();
        hl::ExcalidrawScreen screen(
            canvas, [](std::shared_ptr<hl::CanvasModel>) {}, options(profile));
        screen.resize(1100, 760);
        screen.show();
        const bool loaded = waitLoaded(screen, 60000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // A loaded page does not prove that the scene arrived, so both are checked, after the time
        // is taken.
        if (!loaded || !screen.isStoredSceneShown())
            state.SkipWithError("the scene did not reach the page");
    }
    state.counters["shapes"] = shapes;
}
BENCHMARK(BM_OpenCanvas)->Arg(0)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdleMemory(benchmark::State &state)
{
    allowRoot();
    QTemporaryDir profile;
    for (auto _ : state) {
        // Lets pending work finish first, because everything held at this point becomes the
        // baseline that is subtracted.
        settle(500);
        const double before = residentMegabytes(getpid());
        // The content is left unset, so this measures the screen with an empty canvas.
        auto canvas = std::make_shared<hl::CanvasModel>();
        canvas->title = QStringLiteral("bench");
        hl::ExcalidrawScreen screen(
            canvas, [](std::shared_ptr<hl::CanvasModel>) {}, options(profile));
        screen.resize(1100, 760);
        screen.show();
        if (!waitLoaded(screen, 60000))
            state.SkipWithError("the page did not load");
        // Gives the page three seconds to come to rest, so that memory is read when idle and not
        // at the peak of loading.
        settle(3000);
        const double with = residentMegabytes(getpid());
        state.counters["without_MB"] = before;
        state.counters["with_MB"] = with;
        state.counters["screen_MB"] = with - before;
    }
}
// The counters are the result here; the reported time consists largely of the 3.5 seconds of
// settling.
BENCHMARK(BM_IdleMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
