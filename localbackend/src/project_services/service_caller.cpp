/*
 * Turns a request's bearer token into a caller: an absent or malformed token is answered at once,
 * any other waits for verification by the project's tokens.
 */
#include "project_services/service_caller.h"

#include "jwt/project_tokens.h"

#include <optional>

namespace hl::localbackend {

namespace {

ServiceCaller withoutToken(BearerToken::State state)
{
    return {{state, state == BearerToken::State::Missing ? Caller::anonymous() : Caller()}, {}};
}

// The token is taken by value and so lives in the coroutine; `tokens` is a reference and must
// outlive the task.
QCoro::Task<ServiceCaller> checked(std::optional<QByteArray> token, ProjectTokens &tokens)
{
    // No value means an unusable header, an empty one that no token was sent; only the latter
    // becomes the anonymous caller.
    if (!token)
        co_return withoutToken(BearerToken::State::Malformed);
    if (token->isEmpty())
        co_return withoutToken(BearerToken::State::Missing);
    QCoro::Task<VerifiedToken> verifying = tokens.verify(*token);
    const VerifiedToken verified = co_await std::move(verifying);
    const ServiceCaller caller{BearerToken::judged(verified),
                               verified.ok() ? QString::fromLatin1(*token) : QString()};
    co_return caller;
}

} // namespace

QCoro::Task<ServiceCaller> ServiceCaller::of(const HttpRequest &request, ProjectTokens &tokens)
{
    // Taken out of the request at once: the check may outlast the caller's reference to it.
    return checked(BearerToken::tokenOf(request), tokens);
}

} // namespace hl::localbackend
