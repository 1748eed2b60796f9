#pragma once

#include "project_services/project_service.h"

#include <memory>
#include <vector>

namespace hl::localbackend {

// Every service that runs beside a project, mounted on `host`; they serve as long as they are kept.
std::vector<std::unique_ptr<ProjectService>> mountProjectServices(ProjectServiceHost &host);

} // namespace hl::localbackend
