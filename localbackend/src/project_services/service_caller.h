#pragma once

#include "http/bearer_token.h"
#include "http/http_request.h"

#include <QString>

#include <QCoroTask>

namespace hl::localbackend {

class ProjectTokens;

// Who calls one of the services, as the project's tokens tell. A valid token is kept, so that the
// service can act for its user towards the project.
struct ServiceCaller
{
    BearerToken token;
    QString accessToken; // empty unless the token is valid

    bool isValid() const { return token.state == BearerToken::State::Valid; }
    // A signed-in user or the service role; the anon key and anonymous calls are not.
    bool isSignedIn() const
    {
        return isValid() && (token.caller.role == u"authenticated" || token.caller.role == u"service_role");
    }

    static QCoro::Task<ServiceCaller> of(const HttpRequest &request, ProjectTokens &tokens);
};

} // namespace hl::localbackend
