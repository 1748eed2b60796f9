// The local backend serves the system's own services itself, through the same code as
// hearthloom-services beside a hosted project: tokens checked with its own JWT secret, data read and
// written through its own REST API, as the asking user.
#include "core/backend.h"
#include "core/service_registry.h"
#include "jwt/project_tokens.h"
#include "project_services/project_rest.h"
#include "project_services/project_service_list.h"

namespace hl::localbackend {

namespace {

class LocalProjectServices : public Service
{
public:
    void start(Backend &backend) override
    {
        // The local backend's tokens are all HS256; it publishes no key set.
        m_tokens = std::make_unique<ProjectTokens>(backend.secrets().jwtSecret, QUrl());
        m_rest = std::make_unique<ProjectRest>([&backend] { return backend.url(); },
                                               QString::fromUtf8(backend.secrets().anonKey));
        ProjectServiceHost host{backend.gateway(), *m_tokens, *m_rest};
        m_services = mountProjectServices(host);
    }

private:
    std::unique_ptr<ProjectTokens> m_tokens;
    std::unique_ptr<ProjectRest> m_rest;
    std::vector<std::unique_ptr<ProjectService>> m_services;
};

} // namespace

HL_LOCALBACKEND_SERVICE(LocalProjectServices);

} // namespace hl::localbackend
