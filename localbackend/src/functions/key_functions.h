#pragma once

#include "http/http_response.h"

#include <QString>

#include <optional>

namespace hl::localbackend {

class FunctionKeys;

// The functions that hand a service key to a signed-in user, each in the JSON shape its caller
// reads: get-openai-key, get-upstage-key and get-openrouter-key answer {"apiKey"},
// get-google-client-secret {"clientSecret"}, get-iproyal-proxy {"proxyAuth", "proxyEndpoint"}.
// An unset key answers 500 with an error, never a made-up value.
class KeyFunctions
{
public:
    explicit KeyFunctions(const FunctionKeys &keys);

    // Nothing when `function` is not one of them.
    std::optional<HttpResponse> answer(const QString &function) const;

private:
    HttpResponse single(const QString &key, const QString &member, const QString &label) const;
    HttpResponse proxy() const;

    const FunctionKeys &m_keys;
};

} // namespace hl::localbackend
