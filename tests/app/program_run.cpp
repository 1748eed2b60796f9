/*
 * Lays out a private installation in a temporary folder and runs the copied program from it as a
 * real process. ProgramHome does all its work in the constructor, and ProgramRun takes the program
 * path and environment from it at the start and then gathers the standard output that the waiting
 * methods search. A run keeps no hold on its home, so the home has to outlive it, or the folder is
 * removed under the running program.
 */
#include "program_run.h"

#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QDir>
#include <QFile>
#include <QTest>

ProgramHome::ProgramHome(const QString &env)
{
    const QDir folder(m_folder.path());
    for (const char *sub : {"home", "config", "runtime"})
        folder.mkpath(QString::fromLatin1(sub));
    // The XDG rules ask for a runtime folder that only its owner can enter, which is mode 0700.
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    folder.mkpath(QStringLiteral("app"));
    // The program reads the settings file beside itself.
    QFile::copy(QStringLiteral(HL_APP_PATH), program());
    QFile file(folder.filePath(QStringLiteral("app/.env")));
    file.open(QIODevice::WriteOnly);
    // Null and empty differ here: a null text selects the default settings below, while an empty
    // one leaves an empty settings file.
    if (!env.isNull()) {
        file.write(env.toUtf8());
        return;
    }
    auto &backend = hl::test::LocalBackend::instance();
    file.write(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n")
                   .arg(backend.url().toString(), backend.anonKey())
                   .toUtf8());
}

QString ProgramHome::secretFile() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("config/hearthloom/secrets.json"));
}

QString ProgramHome::program() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("app/hearthloom"));
}

QProcessEnvironment ProgramHome::environment() const
{
    const QDir folder(m_folder.path());
    // Starts from the test's own environment, and each insert replaces an inherited value of the
    // same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A bus that is not there: no keyring, so the session goes to the file in the config folder.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));
    return environment;
}

ProgramRun::ProgramRun(const ProgramHome &home, const QStringList &arguments)
{
    m_process.setProcessEnvironment(home.environment());
    // Error output goes straight to that of the test, so the collected lines hold standard output
    // only.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_output += m_process.readAllStandardOutput(); });
    m_process.start(home.program(), arguments);
}

ProgramRun::~ProgramRun()
{
    if (isRunning()) {
        m_process.terminate();
        // The program gets ten seconds to end by itself before it is killed. The wait after that
        // lets the process be gone before its QProcess is destroyed.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ProgramRun::waitForLine(const QString &line, int timeoutMs)
{
    // The wait also ends when the program does, so the output is searched once more: the line may
    // have been the last thing printed, or may never have come.
    return hl::test::waitUntil([&] { return lines().contains(line) || !isRunning(); }, timeoutMs) &&
           lines().contains(line);
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    return hl::test::waitUntil([&] { return !isRunning(); }, timeoutMs);
}

QStringList ProgramRun::lines()
{
    // Picks up what the signal handler has not read yet. Reading takes the bytes out of the
    // process's buffer, so nothing is added twice.
    m_output += m_process.readAllStandardOutput();
    // The whole output is decoded anew each time, so a character whose bytes came in two reads
    // still comes out right. The last item is whatever follows the final line break, empty if
    // nothing does.
    return QString::fromUtf8(m_output).split(QLatin1Char('\n'));
}
