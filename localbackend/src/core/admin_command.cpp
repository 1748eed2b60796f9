/*
 * Keeps the sub-commands that static initialisers register before main() runs, and finds one by
 * its exact, case-sensitive name.
 */
#include "core/admin_command.h"

#include <QString>

namespace hl::localbackend {

std::vector<AdminCommand> &adminCommands()
{
    // Made on first use, so a static initialiser in another file finds it constructed.
    static std::vector<AdminCommand> commands;
    return commands;
}

bool registerAdminCommand(AdminCommand command)
{
    adminCommands().push_back(std::move(command));
    return true;
}

const AdminCommand *findAdminCommand(const QString &name)
{
    for (const AdminCommand &command : adminCommands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace hl::localbackend
