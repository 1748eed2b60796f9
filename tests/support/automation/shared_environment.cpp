#include "support/automation/shared_environment.h"

#include "features/automation/services/virtual_environment_manager.h"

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

} // namespace hl::test
