#include "support/automation/shared_environment.h"

#include "features/automation/services/virtual_environment_manager.h"

#include <QFile>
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
