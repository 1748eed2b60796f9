#pragma once

#include "core/service.h"
#include "http/http_response.h"

#include <memory>

namespace hl::localbackend {

class DeleteUserFunction;
class FunctionKeys;
class JwtCodec;
class KeyFunctions;
class ObjectFiles;
struct HttpRequest;

// /functions/v1/<name>: the server-side functions, answered in-process. Every one of them needs a
// signed-in caller (a valid user token), as the hosted runtime checks the token before a function
// runs.
class FunctionsService : public Service
{
public:
    FunctionsService();
    ~FunctionsService() override;

    void start(Backend &backend) override;

private:
    HttpResponse invoke(const HttpRequest &request) const;

    const JwtCodec *m_codec = nullptr;
    std::unique_ptr<FunctionKeys> m_keys;
    std::unique_ptr<KeyFunctions> m_keyFunctions;
    std::unique_ptr<ObjectFiles> m_files;
    std::unique_ptr<DeleteUserFunction> m_deleteUser;
};

} // namespace hl::localbackend
