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
