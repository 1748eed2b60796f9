/*
 * Decides whether a request carries a project API key, first by its presence, then by its
 * signature and role.
 */
#include "http/api_key_check.h"

namespace hl::localbackend {

std::optional<HttpResponse> refuseWithoutApiKey(const HttpRequest &request, const JwtCodec &codec)
{
    QByteArray key = request.header("apikey");
    // The query parameter counts only when the header is absent or empty; a bad header key is
    // refused without trying it.
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return HttpResponse::json(
            401, QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                             {QStringLiteral("hint"),
                              QStringLiteral("No `apikey` request header or url param was found.")}});
    const JwtCodec::Verified verified = codec.verify(key);
    // A token that verifies but has another role, such as a signed-in user's, is refused too.
    if (!verified.ok() ||
        (verified.role != QLatin1String("anon") && verified.role != QLatin1String("service_role")))
        return HttpResponse::json(
            401,
            QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                        {QStringLiteral("hint"),
                         QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}});
    return std::nullopt;
}

} // namespace hl::localbackend
