#pragma once

#include "base/error/app_exception.h"
#include "http/http_response.h"

#include <QString>

namespace hl::localbackend {

class DatabaseError;

// A refusal in the storage service's shape: HTTP 400 (500 for internal faults) with the meaning in
// the body, {"statusCode": "404", "code": "NoSuchKey", "error": "not_found", "message": …}.
class StorageError : public AppException
{
public:
    StorageError(int statusCode, QString code, QString error, const QString &message);

    static StorageError invalidKey(const QString &name);
    static StorageError invalidRequest(const QString &message);
    static StorageError invalidJwt(const QString &message);
    static StorageError objectNotFound();
    static StorageError bucketNotFound();
    static StorageError duplicate();
    static StorageError accessDenied(const QString &message);
    static StorageError internal(const QString &message);
    // Unique violation, refused policy, missing bucket; anything else is internal.
    static StorageError fromDatabase(const DatabaseError &error);

    int statusCode() const { return m_statusCode; }
    HttpResponse toResponse() const;

private:
    int m_statusCode;
    QString m_code;
    QString m_error;
};

} // namespace hl::localbackend
