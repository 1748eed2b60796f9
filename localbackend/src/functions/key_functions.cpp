/*
 * Answers the functions that hand out a stored key. answer() maps the function's name to a key and
 * to the JSON member its caller expects; single() covers the one-key functions and proxy() the one
 * that needs two. A key without a value ends in notConfigured(), whose text tells the operator how
 * to set it.
 */
#include "functions/key_functions.h"

#include "functions/function_keys.h"
#include "functions/function_reply.h"

#include <QJsonObject>

namespace hl::localbackend {

namespace {

HttpResponse notConfigured(const QString &label, const QString &key)
{
    // For "openai" the hint reads "keys set openai, or HL_OPENAI_KEY"; the key must be one
    // FunctionKeys knows, or the variable's name comes out empty.
    return functionError(500, QStringLiteral("The %1 is not configured on this backend "
                                             "(hearthloom-localbackend keys set %2, or %3)")
                                  .arg(label, key, FunctionKeys::environmentVariable(key)));
}

} // namespace

// Only a reference is kept, so the FunctionKeys object must outlive this one.
KeyFunctions::KeyFunctions(const FunctionKeys &keys) : m_keys(keys)
{
}

std::optional<HttpResponse> KeyFunctions::answer(const QString &function) const
{
    if (function == u"get-openai-key")
        return single(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("OpenAI key"));
    if (function == u"get-upstage-key")
        return single(QStringLiteral("upstage"), QStringLiteral("apiKey"), QStringLiteral("Upstage key"));
    if (function == u"get-openrouter-key")
        return single(QStringLiteral("openrouter"), QStringLiteral("apiKey"),
                      QStringLiteral("OpenRouter key"));
    if (function == u"get-google-client-secret")
        return single(QStringLiteral("google-client-secret"), QStringLiteral("clientSecret"),
                      QStringLiteral("Google client secret"));
    if (function == u"get-iproyal-proxy")
        return proxy();
    // Tells the caller that the name is not handled here, as distinct from an error answer.
    return std::nullopt;
}

HttpResponse KeyFunctions::single(const QString &key, const QString &member, const QString &label) const
{
    const std::optional<QString> value = m_keys.value(key);
    if (!value)
        return notConfigured(label, key);
    return HttpResponse::json(200, QJsonObject{{member, *value}});
}

HttpResponse KeyFunctions::proxy() const
{
    // Both values are required, and the login is checked first: with neither set, the error names
    // only the login.
    const std::optional<QString> auth = m_keys.value(QStringLiteral("iproyal-proxy-auth"));
    if (!auth)
        return notConfigured(QStringLiteral("proxy login"), QStringLiteral("iproyal-proxy-auth"));
    const std::optional<QString> endpoint = m_keys.value(QStringLiteral("iproyal-proxy-endpoint"));
    if (!endpoint)
        return notConfigured(QStringLiteral("proxy address"), QStringLiteral("iproyal-proxy-endpoint"));
    return HttpResponse::json(
        200, QJsonObject{{QStringLiteral("proxyAuth"), *auth}, {QStringLiteral("proxyEndpoint"), *endpoint}});
}

} // namespace hl::localbackend
