// Time from starting the process to its first painted frame, and its resident memory there: the app
// (a first start, signed out, so its first frame is the sign-in page) beside an empty main window
// started the same way. Neither needs the network: the app's backend and update feed point at a
// loopback port where nothing listens.
//
// The children use the platform of QT_QPA_PLATFORM: scripts/bench runs them offscreen; for a real X
// server run `xvfb-run -a env QT_QPA_PLATFORM=xcb build-release/bench/bench_startup`.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QString offlineEnv = QStringLiteral("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n"
                                          "UPDATE_FEED_HOST=http://127.0.0.1:9\n");

struct FirstFrame
{
    double milliseconds = 0;
    double residentMiB = 0;
};

// A copy of the program beside its settings, and a fresh home for every start.
class Installation
{
public:
    explicit Installation(const QString &program)
    {
        const QDir folder(m_folder.path());
        m_program = folder.filePath(QFileInfo(program).fileName());
        QFile::copy(program, m_program);
        QFile env(folder.filePath(QStringLiteral(".env")));
        env.open(QIODevice::WriteOnly);
        env.write(offlineEnv.toUtf8());
    }

    std::optional<FirstFrame> start() const
    {
        QTemporaryDir home;
        const QDir folder(home.path());
        for (const char *sub : {"home", "config", "data", "cache", "runtime"})
            folder.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HL_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        // The report comes on the error output; waiting for output waits on the channel read.
        process.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        process.start(m_program, {});
        static const QRegularExpression report(QStringLiteral("^first-frame rss-kb=(\\d+)$"),
                                               QRegularExpression::MultilineOption);
        QByteArray errors;
        std::optional<FirstFrame> frame;
        while (!frame && process.waitForReadyRead(60000)) {
            errors += process.readAllStandardError();
            const QRegularExpressionMatch match = report.match(QString::fromUtf8(errors));
            if (match.hasMatch())
                frame = FirstFrame{clock.nsecsElapsed() / 1e6, match.captured(1).toDouble() / 1024};
        }
        process.kill();
        process.waitForFinished();
        return frame;
    }

private:
    QTemporaryDir m_folder;
    QString m_program;
};

void measure(benchmark::State &state, const char *program)
{
    const Installation installation{QString::fromUtf8(program)};
    for (auto _ : state) {
        const std::optional<FirstFrame> frame = installation.start();
        if (!frame) {
            state.SkipWithError("the program showed no frame");
            return;
        }
        state.SetIterationTime(frame->milliseconds / 1000);
        state.counters["rss_mib"] = frame->residentMiB;
    }
}

void BM_EmptyMainWindowFirstFrame(benchmark::State &state)
{
    measure(state, HL_EMPTY_WINDOW_PATH);
}

void BM_AppFirstFrame(benchmark::State &state)
{
    measure(state, HL_APP_PATH);
}

} // namespace

// One start per repetition; the median of seven is the figure to read.
BENCHMARK(BM_EmptyMainWindowFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
