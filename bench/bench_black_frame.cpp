// Whether the first web page of a fresh process blacks out its window: a child process shows the
// program's main window and then its first drawing (startup/first_drawing_main.cpp), while this
// process reads the window's part of the screen back every few milliseconds, from before the drawing
// is asked for until the page has long stood. A sample "mostly black" has more than half of the
// window's pixels (near) black; there must be none.
//
// It reads the screen of a real X server, so run it under one:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build-release/bench/bench_black_frame
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// How long the screen is watched once the page shows, and at most after the drawing is asked for.
constexpr qint64 kWatchAfterLoadMs = 2000;
constexpr qint64 kLoadTimeoutMs = 60000;
constexpr double kMostlyBlack = 0.5;

// The share of an image's pixels that are black or nearly so.
double blackShare(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    qint64 black = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            black += qRed(line[x]) < 24 && qGreen(line[x]) < 24 && qBlue(line[x]) < 24;
    }
    const qint64 all = qint64(pixels.width()) * pixels.height();
    return all == 0 ? 0 : double(black) / all;
}

struct Watch
{
    int samples = 0;
    double worstShare = 0;
    // Summed time between samples that found the window mostly black.
    double blackMs = 0;
    double meanIntervalMs = 0;
    double loadMs = 0;
};

class FirstDrawing
{
public:
    FirstDrawing()
        : m_window(QStringLiteral("^window x=(\\d+) y=(\\d+) w=(\\d+) h=(\\d+)$"),
                   QRegularExpression::MultilineOption)
    {
    }

    std::optional<Watch> run(QString *error)
    {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(HL_FIRST_DRAWING_PATH), {});

        QByteArray errors;
        QRect area;
        while (area.isEmpty() && process.waitForReadyRead(60000)) {
            errors += process.readAllStandardError();
            const QRegularExpressionMatch match = m_window.match(QString::fromUtf8(errors));
            if (match.hasMatch())
                area = QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                             match.captured(4).toInt());
        }
        if (area.isEmpty()) {
            *error = QStringLiteral("the program showed no window");
            return std::nullopt;
        }

        Watch watch;
        QScreen *screen = QGuiApplication::primaryScreen();
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> requestedAt;
        std::optional<qint64> loadedAt;
        qint64 last = 0;
        while (!loadedAt || clock.elapsed() - *loadedAt < kWatchAfterLoadMs) {
            if (requestedAt && clock.elapsed() - *requestedAt > kLoadTimeoutMs) {
                *error = QStringLiteral("the drawing's page did not show");
                return std::nullopt;
            }
            if (process.state() != QProcess::Running) {
                *error = QStringLiteral("the program ended while it showed its first drawing");
                return std::nullopt;
            }
            const double share =
                blackShare(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage());
            const qint64 now = clock.elapsed();
            if (share > kMostlyBlack)
                watch.blackMs += double(now - last);
            last = now;
            ++watch.samples;
            if (share > watch.worstShare)
                watch.worstShare = share;
            if (!loadedAt && process.waitForReadyRead(0)) {
                errors += process.readAllStandardError();
                if (!requestedAt && errors.contains("drawing-requested"))
                    requestedAt = now;
                if (errors.contains("drawing-loaded"))
                    loadedAt = now;
            }
        }
        watch.meanIntervalMs = double(last) / watch.samples;
        watch.loadMs = double(*loadedAt - *requestedAt);
        process.kill();
        process.waitForFinished();
        return watch;
    }

private:
    QRegularExpression m_window;
};

void BM_FirstDrawingBlackFrames(benchmark::State &state)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs the screen of an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    int mostlyBlackRuns = 0;
    for (auto _ : state) {
        QString error;
        const std::optional<Watch> watch = FirstDrawing().run(&error);
        if (!watch) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["samples"] = watch->samples;
        state.counters["sample_ms"] = watch->meanIntervalMs;
        state.counters["worst_black_pct"] = watch->worstShare * 100;
        state.counters["black_ms"] = watch->blackMs;
        std::printf("first drawing: %d samples every %.1f ms, worst %.0f %% black, mostly black %.0f ms, "
                    "page after %.0f ms\n",
                    watch->samples, watch->meanIntervalMs, watch->worstShare * 100, watch->blackMs,
                    watch->loadMs);
        mostlyBlackRuns += watch->worstShare > kMostlyBlack;
    }
    if (mostlyBlackRuns > 0)
        state.SkipWithError("a sample showed the window mostly black");
}

} // namespace

// One fresh process per repetition.
BENCHMARK(BM_FirstDrawingBlackFrames)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
