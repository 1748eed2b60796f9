/*
 * Works out who a storage request runs as and turns thrown errors into responses. storageCaller()
 * reports a bad token by throwing, so it belongs inside the handler passed to
 * answerStorageRequest().
 */
#include "storage/storage_request.h"

#include "db/database_error.h"
#include "http/bearer_token.h"
#include "http/http_request.h"
#include "storage/storage_error.h"

namespace hl::localbackend {

Caller storageCaller(const HttpRequest &request, const JwtCodec &codec)
{
    const BearerToken token = BearerToken::from(request, codec);
    switch (token.state) {
    // No token is not an error: the request goes on as the anonymous caller.
    case BearerToken::State::Missing:
    case BearerToken::State::Valid:
        return token.caller;
    case BearerToken::State::Expired:
        throw StorageError::invalidJwt(QStringLiteral("jwt expired"));
    case BearerToken::State::Malformed:
    case BearerToken::State::BadSignature:
        break;
    }
    throw StorageError::invalidJwt(QStringLiteral("invalid signature"));
}

HttpResponse answerStorageRequest(const std::function<HttpResponse()> &handler)
{
    // Exceptions of other types pass through to whoever called.
    try {
        return handler();
    } catch (const StorageError &error) {
        return error.toResponse();
    } catch (const DatabaseError &error) {
        return StorageError::fromDatabase(error).toResponse();
    }
}

} // namespace hl::localbackend
