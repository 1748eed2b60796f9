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

    static QCoro::Task<ServiceCaller> of(const HttpRequest &request, ProjectTokens &tokens);
};

} // namespace hl::localbackend
