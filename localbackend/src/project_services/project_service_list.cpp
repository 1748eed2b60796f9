/*
 * Creates the services, mounts them on the host in list order and hands their ownership to the
 * caller.
 */
#include "project_services/project_service_list.h"

#include "spreadsheet/spreadsheet_service.h"
#include "transcript/transcript_service.h"
#include "webchat/web_chat_service.h"

namespace hl::localbackend {

std::vector<std::unique_ptr<ProjectService>> mountProjectServices(ProjectServiceHost &host)
{
    std::vector<std::unique_ptr<ProjectService>> services;
    services.push_back(std::make_unique<SpreadsheetService>());
    services.push_back(std::make_unique<TranscriptService>());
    services.push_back(std::make_unique<WebChatService>());
    for (const std::unique_ptr<ProjectService> &service : services)
        service->mount(host);
    // Moving the list leaves the services at their heap addresses, so pointers to them stay good.
    return services;
}

} // namespace hl::localbackend
