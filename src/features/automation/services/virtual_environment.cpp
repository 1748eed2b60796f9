/*
 * Makes, checks and retires one Python virtual environment folder, and tracks the processes run
 * from it. The marker file links the steps: create() writes it before venv runs, isUsable() and
 * moveAside() demand it, and movedAsideIn() finds renamed folders by it. Children passed to
 * adopt() stay in a set until they stop or are destroyed, and childrenEnded() waits for that set
 * to empty. Await childrenEnded() before moveAside(), which does not look at the set itself. The
 * coroutines read members after they resume, so the object has to outlive them.
 */
#include "features/automation/services/virtual_environment.h"

#include "base/error/app_exception.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "features/automation/services/process_run.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

namespace hl {

namespace {

// In the name of a folder moved aside to be deleted; no folder an environment is made in has it.
const QString movedAsideInfix = QStringLiteral(".removing-");

QString outputText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).trimmed();
}

// Removes a half-made environment off the GUI thread. The creation's own failure is what the caller
// hears; a folder left behind is only logged.
QCoro::Task<void> removeHalfMade(QString directory)
{
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<FileWorkResult> removing = removeFolderOffThread(directory);
    const FileWorkResult removed = co_await std::move(removing);
    if (!removed.ok())
        printWarning(QStringLiteral("Could not remove the half-made virtual environment ") + directory +
                     QStringLiteral(": ") + removed.errorString);
}

} // namespace

// The path is made absolute once, so a later change of the working directory cannot redirect it;
// with /home/u current, "a/../b" becomes /home/u/b.
VirtualEnvironment::VirtualEnvironment(QString directory, QObject *parent)
    : QObject(parent), m_directory(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()))
{
}

QString VirtualEnvironment::binPath() const
{
    return m_directory + QStringLiteral("/bin");
}

QString VirtualEnvironment::getPythonExecutablePath() const
{
    return binPath() + QStringLiteral("/python");
}

QString VirtualEnvironment::getPipPath() const
{
    return binPath() + QStringLiteral("/pip");
}

bool VirtualEnvironment::exists() const
{
    // A plain file at this path counts as not existing here, yet create() still fails on it
    // because mkdir refuses a taken name.
    const bool found = QFileInfo(m_directory).isDir();
    printLine(QStringLiteral("Virtual environment exists at ") % m_directory % QStringLiteral(": ") %
              (found ? QStringLiteral("true") : QStringLiteral("false")));
    return found;
}

bool VirtualEnvironment::hasMarker() const
{
    // isFile() follows symbolic links, so a link to a regular file would pass without the second
    // test.
    const QFileInfo marker(m_directory + u'/' + markerFileName);
    return marker.isFile() && !marker.isSymLink();
}

QString VirtualEnvironment::madeFrom() const
{
    if (!hasMarker())
        return {};
    QFile marker(m_directory + u'/' + markerFileName);
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    // Trimming drops the newline that create() puts after the interpreter, so the result can be
    // compared directly with an interpreter path.
    return QString::fromUtf8(marker.readLine()).trimmed();
}

QProcessEnvironment VirtualEnvironment::getEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = environment.value(QStringLiteral("PATH"));
    environment.insert(QStringLiteral("VIRTUAL_ENV"), m_directory);
    // A PATH of /usr/bin becomes <folder>/bin:/usr/bin. An empty PATH gets no colon, since an
    // empty entry would mean the current directory.
    environment.insert(QStringLiteral("PATH"), path.isEmpty() ? binPath() : binPath() % u':' % path);
    // PYTHONHOME would move the interpreter's standard library elsewhere, and PYTHONPATH would put
    // outside folders ahead of the environment's packages.
    environment.remove(QStringLiteral("PYTHONHOME"));
    environment.remove(QStringLiteral("PYTHONPATH"));
    // Keeps packages from the user's own site-packages folder out of the import path.
    environment.insert(QStringLiteral("PYTHONNOUSERSITE"), QStringLiteral("1"));
    // Makes pip refuse to run when it finds itself outside a virtual environment.
    environment.insert(QStringLiteral("PIP_REQUIRE_VIRTUALENV"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return environment;
}

QCoro::Task<void> VirtualEnvironment::create(QString systemPython)
{
    printLine(QStringLiteral("Creating new virtual environment..."));
    // Made here, not by venv, so that the marker is in place before anything else is: a folder
    // that exists already is someone else's and is left alone.
    if (!QDir().mkpath(QFileInfo(m_directory).path()) || !QDir().mkdir(m_directory))
        throw AppException(QStringLiteral("Failed to create virtual environment: cannot make the folder ") +
                           m_directory);
    // The first line records the interpreter exactly as passed in; madeFrom() reads it back.
    QCoro::Task<FileWorkResult> marking =
        saveFileOffThread(m_directory + u'/' + markerFileName, systemPython.toUtf8() + '\n');
    const FileWorkResult marked = co_await std::move(marking);
    if (!marked.ok()) {
        // The deletion is awaited before the throw, so unless it fails the path is free again when
        // the caller hears of the error.
        QCoro::Task<void> removing = removeHalfMade(m_directory);
        co_await std::move(removing);
        throw AppException(QStringLiteral("Failed to create virtual environment: cannot write into ") +
                           m_directory);
    }

    // Without --clear, venv accepts an existing folder and keeps its contents, so the marker
    // survives this step.
    const QStringList arguments{QStringLiteral("-m"), QStringLiteral("venv"), m_directory};
    printLine(QStringLiteral("Executing: ") % systemPython % u' ' % arguments.join(u' '));
    const ProcessRun run =
        co_await runToCompletion(systemPython, arguments, QProcessEnvironment::systemEnvironment());
    if (!run.succeeded()) {
        printWarning(QStringLiteral("Virtual environment creation failed!"));
        printWarning(QStringLiteral("stdout: ") + outputText(run.standardOutput));
        printWarning(QStringLiteral("stderr: ") + outputText(run.standardError));
        QCoro::Task<void> removing = removeHalfMade(m_directory);
        co_await std::move(removing);
        // An interpreter that ran is explained by its own stderr; one that never started has none,
        // so its path and the start error stand in.
        throw AppException(
            QStringLiteral("Failed to create virtual environment: ") +
            (run.started ? outputText(run.standardError) : systemPython % u' ' % run.startError));
    }
    printLine(QStringLiteral("Virtual environment created successfully"));

    printLine(QStringLiteral("Verifying virtual environment..."));
    printLine(QStringLiteral("Python executable: ") + getPythonExecutablePath());
    printLine(QStringLiteral("Pip executable: ") + getPipPath());
    // exists() follows symbolic links, so a bin/python link whose target is gone counts as
    // missing. When both files are missing, the Python message is the one thrown.
    const bool hasPython = QFileInfo::exists(getPythonExecutablePath());
    const bool hasPip = QFileInfo::exists(getPipPath());
    if (!hasPython || !hasPip) {
        QCoro::Task<void> removing = removeHalfMade(m_directory);
        co_await std::move(removing);
        throw AppException(hasPython ? QStringLiteral("Pip executable not found in virtual environment")
                                     : QStringLiteral("Python executable not found in virtual environment"));
    }
    // This run feeds the log line below; its exit status does not decide whether create()
    // succeeds. It is adopted like other children, so childrenEnded() waits for it too.
    const ProcessRun version =
        co_await runToCompletion(getPythonExecutablePath(), versionArguments(), getEnvironment(),
                                 [this](QProcess *child) { adopt(child); });
    printLine(QStringLiteral("Python version: ") + outputText(version.standardOutput));
}

QCoro::Task<bool> VirtualEnvironment::isUsable()
{
    // The file checks come first because they are cheap and spare starting a process that could
    // not work.
    if (!hasMarker() || !QFileInfo::exists(getPythonExecutablePath()) || !QFileInfo::exists(getPipPath()))
        co_return false;
    const ProcessRun version =
        co_await runToCompletion(getPythonExecutablePath(), versionArguments(), getEnvironment(),
                                 [this](QProcess *child) { adopt(child); });
    co_return version.succeeded();
}

// Call this before the child stops: one that has already ended changes state no more and would
// stay in the set until it is destroyed.
void VirtualEnvironment::adopt(QProcess *child)
{
    m_children.insert(child);
    connect(child, &QProcess::stateChanged, this, [this, child](QProcess::ProcessState state) {
        // A child that never started leaves NotRunning only by being destroyed.
        if (state == QProcess::NotRunning)
            release(child);
    });
    // Covers a child destroyed without a state change. The pointer then serves only as a key to
    // look up in the set and is not dereferenced.
    connect(child, &QObject::destroyed, this, [this, child] { release(child); });
    Q_EMIT childrenChanged();
}

void VirtualEnvironment::release(QProcess *child)
{
    // Both connections can report the same child; remove() succeeds only the first time, so its
    // end is announced once.
    if (m_children.remove(child))
        Q_EMIT childrenChanged();
}

QCoro::Task<void> VirtualEnvironment::childrenEnded()
{
    // The signal also fires when a child is added or when one of several ends, so the set is
    // checked after each wake. With two children, the first end leaves one and the loop waits
    // again. An empty set returns without waiting.
    while (!m_children.isEmpty())
        co_await qCoro(this, &VirtualEnvironment::childrenChanged);
}

// Only the folder on disk is renamed: m_directory keeps the old path, so this object afterwards
// names a place that is free.
std::optional<QString> VirtualEnvironment::moveAside()
{
    if (!QFileInfo(m_directory).isDir())
        return std::nullopt;
    if (!hasMarker()) {
        printLine(QStringLiteral("Leaving ") % m_directory %
                  QStringLiteral(" in place: this program did not make it"));
        return std::nullopt;
    }
    printLine(QStringLiteral("Cleaning up virtual environment: ") + m_directory);
    // Beside the folder, so that the rename stays within one file system and is a single step.
    QString aside = m_directory % movedAsideInfix % QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The rename does not overwrite an existing target, and the random UUID makes a clash
    // unlikely. On failure the folder stays where it was, marker included.
    if (!QDir().rename(m_directory, aside))
        throw AppException(QStringLiteral("Could not delete the virtual environment ") + m_directory);
    return aside;
}

QStringList VirtualEnvironment::movedAsideIn(const QString &baseFolder)
{
    QStringList folders;
    // Hidden is needed for folders whose names begin with a dot, and NoSymLinks keeps out links
    // that lead to folders elsewhere. The pattern matches a name such as venv_x.removing-1234.
    const QFileInfoList entries =
        QDir(baseFolder)
            .entryInfoList({u'*' + movedAsideInfix + u'*'},
                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        // Only what this program made: the marker went along with the rename.
        const QFileInfo marker(entry.filePath() + u'/' + markerFileName);
        // A matching name alone is not enough, because someone else's folder could contain the
        // same infix; the marker has to be a regular file, as in hasMarker().
        if (marker.isFile() && !marker.isSymLink())
            folders.append(entry.filePath());
    }
    return folders;
}

} // namespace hl

#include "moc_virtual_environment.cpp"
