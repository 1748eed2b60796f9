#include "support/automation/shared_environment.h"

#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "support/async_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace hl::test {

VirtualEnvironmentManager &sharedEnvironmentManager()
{
    struct Shared
    {
        QTemporaryDir folder;
        VirtualEnvironmentManager manager{folder.path()};
    };
    static Shared shared;
    return shared.manager;
}

bool copySharedEnvironmentInto(const QString &baseFolder)
{
    const auto shared = waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    const QString source = shared->directory();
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

bool writeCopyingPython(const QString &path)
{
    const auto shared = waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    const QByteArray source = QFile::encodeName(shared->directory());
    const QByteArray marker = QFile::encodeName(VirtualEnvironment::markerFileName);
    // The paths are a temporary folder's and the marker's name: nothing a shell would expand.
    const QByteArray script =
        "#!/bin/sh\n"
        "if [ \"$1\" = -m ] && [ \"$2\" = venv ] && [ $# -eq 3 ]; then\n"
        "    tar -C '" + source + "' --exclude='./" + marker + "' -cf - . | tar -C \"$3\" -xf - || exit 1\n"
        // The scripts venv wrote name the folder they were written for: pip's first line its interpreter.
        "    for file in \"$3\"/bin/*; do\n"
        "        [ -L \"$file\" ] || sed -i \"s|" + source + "|$3|g\" \"$file\" || exit 1\n"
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
