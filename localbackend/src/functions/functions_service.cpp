#include "functions/functions_service.h"

#include "core/backend.h"
#include "core/service_registry.h"
#include "db/database_error.h"
#include "functions/delete_user_function.h"
#include "functions/function_keys.h"
#include "functions/function_reply.h"
#include "functions/key_functions.h"
#include "http/bearer_token.h"
#include "storage/object_files.h"
#include "storage/storage_error.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace hl::localbackend {

namespace {

HttpResponse invalidJwt(const QString &message)
{
    return HttpResponse::json(
        401, QJsonObject{{QStringLiteral("code"), 401}, {QStringLiteral("message"), message}});
}

} // namespace

FunctionsService::FunctionsService() = default;
FunctionsService::~FunctionsService() = default;

void FunctionsService::start(Backend &backend)
{
    m_codec = &backend.jwt();
    m_keys = std::make_unique<FunctionKeys>(backend.dataDir());
    m_keyFunctions = std::make_unique<KeyFunctions>(*m_keys);
    m_files = std::make_unique<ObjectFiles>(backend.dataDir());
    m_deleteUser = std::make_unique<DeleteUserFunction>(backend.pool(), *m_files);

    Route route;
    route.path = QRegularExpression(QStringLiteral("/functions/v1/([^/]+)/?"));
    // The runtime checks the token itself; the hosted gateway asks no API key here.
    route.requiresApiKey = false;
    route.handler = [this](const HttpRequest &request) {
        return invoke(request);
    };
    backend.gateway().addRoute(std::move(route));
}

HttpResponse FunctionsService::invoke(const HttpRequest &request) const
{
    const BearerToken token = BearerToken::from(request, *m_codec);
    if (token.state == BearerToken::State::Missing)
        return invalidJwt(QStringLiteral("Missing authorization header"));
    if (token.state != BearerToken::State::Valid)
        return invalidJwt(QStringLiteral("Invalid JWT"));
    const QString userId = token.caller.userId();
    if (userId.isEmpty() || token.caller.role != u"authenticated")
        return functionError(401, QStringLiteral("Sign in first"));

    const QString function = request.captures.value(0);
    if (std::optional<HttpResponse> answer = m_keyFunctions->answer(function))
        return *answer;
    if (function == u"deleteUser") {
        try {
            return m_deleteUser->run(userId, request.body);
        } catch (const DatabaseError &error) {
            return functionError(500, error.message());
        } catch (const StorageError &error) {
            return functionError(500, error.message());
        }
    }
    return functionError(404, QStringLiteral("Function not found: %1").arg(function));
}

HL_LOCALBACKEND_SERVICE(FunctionsService);

} // namespace hl::localbackend
