/*
 * Turns the outcome of an auth handler into an HTTP reply. answerAuthRequest() passes a normal
 * reply through and sends refusals and application failures to authError(), which builds the error
 * body and, through authJson(), adds the version header.
 */
#include "auth/auth_reply.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"

namespace hl::localbackend {

namespace {

constexpr char apiVersion[] = "2024-01-01";

} // namespace

HttpResponse authJson(int status, const QJsonObject &body)
{
    return HttpResponse::json(status, body).withHeader("X-Supabase-Api-Version", apiVersion);
}

HttpResponse authError(const AuthRefusal &refusal)
{
    // The extra members go in first, so code and message win over any of the same name. A short
    // password gives weak_password with its reasons, plus code and message.
    QJsonObject body = refusal.extra();
    body.insert(QStringLiteral("code"), refusal.code());
    body.insert(QStringLiteral("message"), refusal.message());
    return authJson(refusal.status(), body).withHeader("x-sb-error-code", refusal.code().toUtf8());
}

HttpResponse answerAuthRequest(const HttpRequest &request,
                               const std::function<HttpResponse(const HttpRequest &)> &handler)
{
    // Only these two exception types are answered here; others pass on to the caller.
    try {
        return handler(request);
    } catch (const AuthRefusal &refusal) {
        return authError(refusal);
    } catch (const AppException &failure) {
        // The console gets the database's words; the caller only learns that it failed.
        printWarning(QStringLiteral("Auth request %1 %2 failed: %3")
                         .arg(QString::fromLatin1(request.method), request.path, failure.message()));
        return authError(
            AuthRefusal(500, QStringLiteral("unexpected_failure"),
                        QStringLiteral("Unexpected failure, please check server logs for more information")));
    }
}

} // namespace hl::localbackend
