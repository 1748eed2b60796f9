/*
 * Collects the factories that other source files hand over during static initialization and keeps
 * them sorted by name.
 */
#include "core/service_registry.h"

#include <algorithm>
#include <cstring>

namespace hl::localbackend {

std::vector<RegisteredService> &registeredServices()
{
    // Being local to the function, the list exists by its first use, whichever file's initializer
    // runs first.
    static std::vector<RegisteredService> services;
    return services;
}

bool registerService(const char *name, std::function<std::unique_ptr<Service>()> create)
{
    auto &services = registeredServices();
    services.push_back({name, std::move(create)});
    std::sort(services.begin(), services.end(), [](const RegisteredService &a, const RegisteredService &b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    return true;
}

} // namespace hl::localbackend
