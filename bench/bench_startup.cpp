// Time from starting the process to its first painted frame, and its resident memory there: the app
// (a first start, signed out, so its first frame is the sign-in page) beside an empty main window
// started the same way. Neither needs the network: the app's backend and update feed point at a
// loopback port where nothing listens.
//
// And the start a user with many notes meets: signed in from an earlier run (the session in the
// home folder's secret file), straight to the notes page, until the note list first paints with all
// of that user's notes (10,000, then 50,000), against the local backend.
//
// The children use the platform of QT_QPA_PLATFORM: scripts/bench runs them offscreen; for a real X
// server run `xvfb-run -a env QT_QPA_PLATFORM=xcb build-release/bench/bench_startup`.
#include "backend/auth/auth_client.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/bench_database.h"
#include "support/notes/notes_user.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString offlineEnv = QStringLiteral("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n"
                                          "UPDATE_FEED_HOST=http://127.0.0.1:9\n");
const QString firstFrameReport = QStringLiteral("^first-frame rss-kb=(\\d+)$");
const QString notesListReport = QStringLiteral("^notes-list rows=\\d+ rss-kb=(\\d+)$");
constexpr int kNoteCount = 10000;

struct FirstFrame
{
    double milliseconds = 0;
    double residentMiB = 0;
};

// A copy of the program beside its settings, and a fresh home for every start.
class Installation
{
public:
    // `report`: the line, with the resident KiB as its one capture, that ends the clock.
    Installation(const QString &program, const QString &env, const QString &report)
        : m_report(report, QRegularExpression::MultilineOption)
    {
        const QDir folder(m_folder.path());
        m_program = folder.filePath(QFileInfo(program).fileName());
        QFile::copy(program, m_program);
        QFile file(folder.filePath(QStringLiteral(".env")));
        file.open(QIODevice::WriteOnly);
        file.write(env.toUtf8());
    }

    // The secret file every start's home begins with (the session of an earlier run).
    void keepSecrets(const QJsonObject &secrets) { m_secrets = secrets; }
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }

    std::optional<FirstFrame> start() const
    {
        QTemporaryDir home;
        const QDir folder(home.path());
        for (const char *sub : {"home", "config", "data", "cache", "runtime"})
            folder.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!m_secrets.isEmpty()) {
            folder.mkpath(QStringLiteral("config/hearthloom"));
            QFile secrets(folder.filePath(QStringLiteral("config/hearthloom/secrets.json")));
            secrets.open(QIODevice::WriteOnly);
            secrets.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            secrets.write(QJsonDocument(m_secrets).toJson(QJsonDocument::Compact));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : m_environment.keys())
            environment.insert(name, m_environment.value(name));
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
        QByteArray errors;
        std::optional<FirstFrame> frame;
        while (!frame && process.waitForReadyRead(60000)) {
            errors += process.readAllStandardError();
            const QRegularExpressionMatch match = m_report.match(QString::fromUtf8(errors));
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
    QRegularExpression m_report;
    QJsonObject m_secrets;
    QProcessEnvironment m_environment;
};

void measure(benchmark::State &state, const Installation &installation)
{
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
    measure(state, Installation(QStringLiteral(HL_EMPTY_WINDOW_PATH), offlineEnv, firstFrameReport));
}

void BM_AppFirstFrame(benchmark::State &state)
{
    measure(state, Installation(QStringLiteral(HL_APP_PATH), offlineEnv, firstFrameReport));
}

void execute(const QString &sql)
{
    PGresult *result = PQexec(hl::bench::sharedDatabase(), sql.toUtf8().constData());
    const bool failed = PQresultStatus(result) != PGRES_COMMAND_OK;
    const QString error = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    if (failed)
        throw std::runtime_error(error.toStdString());
}

// `count` notes of a few paragraphs each, as one user's notes.
void writeNotes(const QString &userId, int count)
{
    execute(QStringLiteral(
                "insert into public.notes (title, content, creator_id, created_at) "
                "select '회의 메모 ' || n, jsonb_build_array("
                "  jsonb_build_object('insert', '회의 메모 ' || n || E'\n'),"
                "  jsonb_build_object('insert', repeat('이번 분기의 계획과 다음 단계. ', 12) || E'\n'),"
                "  jsonb_build_object('insert', 'Follow-up', 'attributes', jsonb_build_object('bold', true)),"
                "  jsonb_build_object('insert', E'\n', 'attributes', jsonb_build_object('list', 'bullet'))),"
                " '%1', now() - make_interval(mins => %2 - n) "
                "from generate_series(1, %2) n")
                .arg(userId)
                .arg(count));
    // As the database's own upkeep leaves a table after a user's notes have come in over time: with
    // statistics and a visibility map, not fresh from one bulk insert (which autovacuum would reach
    // at some random start of the runs).
    execute(QStringLiteral("vacuum analyze public.notes"));
}

// A user with `count` notes, made once per count: Google Benchmark may call a benchmark more than once.
hl::test::NotesUser &userWithManyNotes(int count = kNoteCount)
{
    static std::map<int, std::unique_ptr<hl::test::NotesUser>> users;
    std::unique_ptr<hl::test::NotesUser> &user = users[count];
    if (!user) {
        user = std::make_unique<hl::test::NotesUser>(QStringLiteral("startup%1").arg(count));
        writeNotes(user->id(), count);
    }
    return *user;
}

// The part of that start spent reading the notes, in this process: request, answer and models. The
// page shows the list from the read without texts (Arg 1) and takes the texts after; Arg 0 reads
// both at once, as the page did before.
void BM_ReadTenThousandNotes(benchmark::State &state)
{
    hl::test::NotesUser &user = userWithManyNotes();
    const bool listOnly = state.range(0) == 1;
    for (auto _ : state) {
        const QList<hl::NoteModel> notes =
            hl::test::waitFor(listOnly ? user.repository().fetchMyNoteList(user.id())
                                       : user.repository().fetchMyNotes(user.id()),
                              60000);
        if (notes.size() != kNoteCount) {
            state.SkipWithError("not every note was read");
            return;
        }
    }
}

// Arg: how many notes the user has.
void BM_AppSignedInNotesPage(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    hl::test::NotesUser &user = userWithManyNotes(noteCount);
    const std::optional<hl::backend::Session> session = user.client().auth().currentSession();
    auto &backend = hl::test::LocalBackend::instance();
    Installation installation(QStringLiteral(HL_NOTES_PAGE_APP_PATH),
                              QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n"
                                             "UPDATE_FEED_HOST=http://127.0.0.1:9\n")
                                  .arg(backend.url().toString(), backend.anonKey()),
                              notesListReport);
    installation.keepSecrets(QJsonObject{
        {hl::backend::AuthClient::sessionKey,
         QString::fromUtf8(QJsonDocument(session->toJson()).toJson(QJsonDocument::Compact))}});
    installation.setEnvironment(QStringLiteral("HL_BENCH_NOTE_ROWS"), QString::number(noteCount));
    measure(state, installation);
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
BENCHMARK(BM_ReadTenThousandNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// Goal: 1 s, at either count.
BENCHMARK(BM_AppSignedInNotesPage)
    ->Arg(kNoteCount)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
