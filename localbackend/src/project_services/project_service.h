#pragma once

namespace hl::localbackend {

class Gateway;
class ProjectRest;
class ProjectTokens;

// What the services beside a project work with: the gateway they add their routes to (and whose
// worker threads take their heavy work), the check of the project's tokens, and the project's REST
// API, their only way to its data.
struct ProjectServiceHost
{
    Gateway &gateway;
    ProjectTokens &tokens;
    ProjectRest &rest;
};

// One of the system's own services that run beside a project: the web-search chat, the spreadsheet
// parser, the transcripts. The local backend serves them for itself and hearthloom-services beside a
// hosted project, both through this same code.
class ProjectService
{
public:
    virtual ~ProjectService() = default;
    // Adds the routes. What the host names outlives the service.
    virtual void mount(ProjectServiceHost &host) = 0;
};

} // namespace hl::localbackend
