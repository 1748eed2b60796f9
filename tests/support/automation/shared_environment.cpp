#include "support/automation/shared_environment.h"

#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "support/async_wait.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hl::test {

namespace {

// Copies the environment at `source` into `baseFolder`, under the same folder name.
bool copyEnvironment(const QString &source, const QString &baseFolder)
{
    const QString target = baseFolder + u'/' + QFileInfo(source).fileName();
    // cp keeps the interpreter a link to the system's, as venv made it.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, target}) != 0)
        return false;
    // The scripts venv wrote name the folder they were written for: pip's first line its interpreter.
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    const QFileInfoList files = QDir(target + QStringLiteral("/bin")).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.isSymLink())
            continue;
        QFile script(file.filePath());
        if (!script.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = script.readAll();
        script.close();
        if (!text.contains(from))
            continue;
        text.replace(from, to);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) || script.write(text) != text.size())
            return false;
    }
    return true;
}

// What decides what `python -m venv` writes through the manager: the interpreter it finds, and the
// library that makes environments (its size and time), so that a change to either makes a new one.
QString environmentKey(const QString &python)
{
    QCryptographicHash key(QCryptographicHash::Sha1);
    for (const QString &path : {python, QStringLiteral(HL_AUTOMATION_LIBRARY)}) {
        const QFileInfo file(path);
        key.addData(QFile::encodeName(file.canonicalFilePath()));
        const QByteArray stamp = QByteArray::number(file.size()) + ':' +
                                 QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n';
        key.addData(stamp);
    }
    return QString::fromLatin1(key.result().toHex().left(16));
}

// Making an environment costs seconds of CPU (venv installs pip into it), and five test areas need
// one: the first of a build's areas has the manager make one in the build folder, under a lock so
// that areas run side by side make it once, and every area copies that. Empty when none could be
// made: the area's own manager then makes its own.
QString buildEnvironment(const QString &python)
{
    const QDir root(QStringLiteral(HL_BINARY_DIR "/test-python-environment"));
    if (!root.mkpath(QStringLiteral(".")))
        return {};
    QLockFile lock(root.filePath(QStringLiteral("lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return {};
    const QString made = root.filePath(environmentKey(python));
    QFile ready(made + QStringLiteral("/ready"));
    if (ready.open(QIODevice::ReadOnly))
        return QString::fromUtf8(ready.readAll());
    // Environments of earlier interpreters or libraries, or one left half made.
    for (const QString &old : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(root.filePath(old)).removeRecursively();
    VirtualEnvironmentManager manager(made);
    std::shared_ptr<VirtualEnvironment> environment;
    try {
        environment = waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
    } catch (...) {
        // The area's own manager tries again, and its test says what failed.
        return {};
    }
    if (!ready.open(QIODevice::WriteOnly) || ready.write(environment->directory().toUtf8()) < 0 ||
        !ready.flush())
        return {};
    return environment->directory();
}

} // namespace

VirtualEnvironmentManager &sharedEnvironmentManager()
{
    struct Shared
    {
        Shared()
        {
            const QString source = buildEnvironment(manager.systemPythonPath());
            if (!source.isEmpty())
                copyEnvironment(source, folder.path());
        }
        QTemporaryDir folder;
        VirtualEnvironmentManager manager{folder.path()};
    };
    static Shared shared;
    return shared.manager;
}

bool copySharedEnvironmentInto(const QString &baseFolder)
{
    const auto shared = waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    return copyEnvironment(shared->directory(), baseFolder);
}

bool writeCopyingPython(const QString &path)
{
    const auto shared = waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    const QByteArray source = QFile::encodeName(shared->directory());
    const QByteArray marker = QFile::encodeName(VirtualEnvironment::markerFileName);
    // The paths are a temporary folder's and the marker's name: nothing a shell would expand.
    const QByteArray script =
        "#!/bin/sh\n"
        "if [ \"$1\" = -m ] && [ \"$2\" = venv ] && [ $# -eq 3 ]; then\n"
        "    tar -C '" +
        source + "' --exclude='./" + marker +
        "' -cf - . | tar -C \"$3\" -xf - || exit 1\n"
        // The scripts venv wrote name the folder they were written for: pip's first line its interpreter.
        "    for file in \"$3\"/bin/*; do\n"
        "        [ -L \"$file\" ] || sed -i \"s|" +
        source +
        "|$3|g\" \"$file\" || exit 1\n"
        "    done\n"
        "    exit 0\n"
        "fi\n"
        "exec python3 \"$@\"\n";
    QFile program(path);
    if (!program.open(QIODevice::WriteOnly) || program.write(script) != script.size())
        return false;
    program.close();
    return program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool replaceWithFailingProgram(const QString &path)
{
    // The interpreter of an environment is often a link to the system's: only the link goes.
    QFile::remove(path);
    QFile program(path);
    if (!program.open(QIODevice::WriteOnly))
        return false;
    program.write("#!/bin/sh\nexit 3\n");
    program.close();
    return program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace hl::test
