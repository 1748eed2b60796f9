/*
 * Serves edge function calls by passing them to a child runtime. start() builds the collaborators
 * and registers one asynchronous route; each request then runs through invoke(), which checks the
 * token where the function's settings ask for it, obtains the runtime's port and forwards the
 * request. The environment is gathered anew for each forwarded call, so a changed key reaches the
 * runtime with the next one.
 */
#include "functions/functions_service.h"

#include "core/backend.h"
#include "core/service_registry.h"
#include "functions/edge_runtime.h"
#include "functions/function_forwarding.h"
#include "functions/function_keys.h"
#include "functions/function_settings.h"
#include "http/bearer_token.h"

#include <QDir>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace hl::localbackend {

namespace {

// The hosted gateway's refusal of a request without a valid token.
HttpResponse invalidJwt(const QString &message)
{
    return HttpResponse::json(
        401, QJsonObject{{QStringLiteral("code"), 401}, {QStringLiteral("message"), message}});
}

} // namespace

FunctionsService::FunctionsService() = default;
// Defined here because the unique_ptr members need the complete types, which the header only
// forward declares.
FunctionsService::~FunctionsService() = default;

void FunctionsService::start(Backend &backend)
{
    m_backend = &backend;
    m_keys = std::make_unique<FunctionKeys>(backend.dataDir());
    m_runtime = std::make_unique<EdgeRuntime>(
        EdgeRuntime::Paths{.deno = QStringLiteral(HL_DENO_PATH),
                           .script = QStringLiteral(HL_EDGE_RUNTIME_SCRIPT),
                           .functionsDir = QStringLiteral(HL_FUNCTIONS_DIR),
                           .cacheDir = QDir(backend.dataDir()).filePath(QStringLiteral("deno"))});
    m_network = std::make_unique<QNetworkAccessManager>();
    // Read once, so an edit to config.toml takes effect only after the service starts again.
    m_settings = std::make_unique<FunctionSettings>(FunctionSettings::read(
        QDir(QStringLiteral(HL_FUNCTIONS_DIR)).absoluteFilePath(QStringLiteral("../config.toml"))));

    Route route;
    // The first capture is the function's name, the second the rest of the path, if there is one.
    route.path = QRegularExpression(QStringLiteral("/functions/v1/([^/]+)(/.*)?"));
    // The token is checked below, for the functions that keep that check; the hosted gateway asks no
    // API key here.
    route.requiresApiKey = false;
    route.asyncHandler = [this](HttpRequest request) {
        return invoke(std::move(request));
    };
    backend.gateway().addRoute(std::move(route));
}

QCoro::Task<HttpResponse> FunctionsService::invoke(HttpRequest request)
{
    if (m_settings->verifiesJwt(request.captures.value(0))) {
        const BearerToken token = BearerToken::from(request, m_backend->jwt());
        if (token.state == BearerToken::State::Missing)
            co_return invalidJwt(QStringLiteral("Missing authorization header"));
        // Expired, badly signed and malformed tokens share this answer, as does a header that is
        // not a bearer token.
        if (token.state != BearerToken::State::Valid)
            co_return invalidJwt(QStringLiteral("Invalid JWT"));
    }

    quint16 port = 0;
    try {
        // May wait for the child to start; a failed start becomes the 503 below.
        port = co_await m_runtime->port(functionEnvironment());
    } catch (const EdgeRuntimeError &error) {
        co_return HttpResponse::json(503, QJsonObject{{QStringLiteral("code"), QStringLiteral("BOOT_ERROR")},
                                                      {QStringLiteral("message"), error.message}});
    }
    // Built before the request is moved away. For /functions/v1/hello/a the captures "hello" and
    // "/a" give "/hello/a"; without a rest, "/hello".
    const QString path = u'/' + request.captures.value(0) + request.captures.value(1);
    co_return co_await forwardToFunction(*m_network, std::move(request), path, port);
}

QProcessEnvironment FunctionsService::functionEnvironment() const
{
    // Starts empty rather than from the system environment, so the backend's own variables are not
    // included here.
    QProcessEnvironment environment;
    const ProjectSecrets &project = m_backend->secrets();
    environment.insert(QStringLiteral("SUPABASE_URL"), m_backend->url().toString());
    environment.insert(QStringLiteral("SUPABASE_ANON_KEY"), QString::fromLatin1(project.anonKey));
    environment.insert(QStringLiteral("SUPABASE_SERVICE_ROLE_KEY"),
                       QString::fromLatin1(project.serviceRoleKey));
    const QHash<QString, QString> secrets = m_keys->secrets();
    for (auto secret = secrets.cbegin(); secret != secrets.cend(); ++secret)
        environment.insert(secret.key(), secret.value());
    return environment;
}

HL_LOCALBACKEND_SERVICE(FunctionsService);

} // namespace hl::localbackend
