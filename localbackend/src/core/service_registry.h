#pragma once

#include "core/service.h"

#include <functional>
#include <memory>
#include <vector>

namespace hl::localbackend {

struct RegisteredService
{
    const char *name;
    std::function<std::unique_ptr<Service>()> create;
};

// Services register themselves from their own .cpp file (HL_LOCALBACKEND_SERVICE), so adding one
// never touches the core. They start in name order.
std::vector<RegisteredService> &registeredServices();
bool registerService(const char *name, std::function<std::unique_ptr<Service>()> create);

} // namespace hl::localbackend

#define HL_LOCALBACKEND_SERVICE(Class)                                                                       \
    static const bool hlServiceRegistered##Class = ::hl::localbackend::registerService(                      \
        #Class, [] { return std::unique_ptr<::hl::localbackend::Service>(new Class); })
