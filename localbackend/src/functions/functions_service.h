#pragma once

#include "core/service.h"
#include "http/http_request.h"
#include "http/http_response.h"

#include <QProcessEnvironment>

#include <QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace hl::localbackend {

class EdgeRuntime;
class FunctionKeys;
class FunctionSettings;

// /functions/v1/<name>: the project's edge functions, run by Deno from `supabase/functions` as a
// hosted project runs them (see EdgeRuntime). Like the hosted gateway in front of them, this checks
// that a request carries a valid token of the project before it reaches a function (any role: who
// may call is each function's own check), unless the function is deployed with that check off
// (FunctionSettings), and gives each function the variables a hosted project sets: SUPABASE_URL,
// SUPABASE_ANON_KEY, SUPABASE_SERVICE_ROLE_KEY and the project's secrets (FunctionKeys).
class FunctionsService : public Service
{
public:
    FunctionsService();
    ~FunctionsService() override;

    void start(Backend &backend) override;

private:
    QCoro::Task<HttpResponse> invoke(HttpRequest request);
    QProcessEnvironment functionEnvironment() const;

    Backend *m_backend = nullptr;
    std::unique_ptr<FunctionKeys> m_keys;
    std::unique_ptr<FunctionSettings> m_settings;
    std::unique_ptr<EdgeRuntime> m_runtime;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace hl::localbackend
