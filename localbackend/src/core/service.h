#pragma once

namespace hl::localbackend {

class Backend;

// A part of the local backend (REST, auth, storage, functions, realtime). Registered services are
// created and started once the cluster runs and the schema is applied, before the gateway listens.
// start() adds routes and prepares what the service needs; a service is destroyed before the
// connection pool and the cluster go away.
class Service
{
public:
    virtual ~Service() = default;
    virtual void start(Backend &backend) = 0;
};

} // namespace hl::localbackend
