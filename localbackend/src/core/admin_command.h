#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace hl::localbackend {

// A sub-command of the executable (`hearthloom-localbackend <name> ...`), registered from its own
// .cpp file with HL_LOCALBACKEND_COMMAND. It gets the arguments after its name and returns the
// process exit code.
struct AdminCommand
{
    const char *name;
    const char *summary;
    std::function<int(const QStringList &arguments)> run;
};

std::vector<AdminCommand> &adminCommands();
bool registerAdminCommand(AdminCommand command);
const AdminCommand *findAdminCommand(const QString &name);

} // namespace hl::localbackend

#define HL_LOCALBACKEND_COMMAND(Id, Name, Summary, Function)                                                 \
    static const bool hlCommandRegistered##Id =                                                              \
        ::hl::localbackend::registerAdminCommand({Name, Summary, Function})
