/*
 * Builds the storage refusals and turns them into HTTP responses. The named factories fix status,
 * code and error text, fromDatabase() maps a PostgreSQL SQLSTATE onto one of them, and
 * toResponse() writes the JSON. The status kept here is the one shown in the body, not the one on
 * the HTTP status line.
 */
#include "storage/storage_error.h"

#include "db/database_error.h"

#include <QJsonObject>

#include <utility>

namespace hl::localbackend {

StorageError::StorageError(int statusCode, QString code, QString error, const QString &message)
    : AppException(message), m_statusCode(statusCode), m_code(std::move(code)), m_error(std::move(error))
{
}

StorageError StorageError::invalidKey(const QString &name)
{
    // The name is echoed for the caller's benefit; it never reaches the file system.
    return StorageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid Input"),
                        QStringLiteral("Invalid key: %1").arg(name));
}

StorageError StorageError::invalidRequest(const QString &message)
{
    return StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Invalid Input"), message);
}

StorageError StorageError::invalidJwt(const QString &message)
{
    return StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("invalid_jwt"), message);
}

// An update that matches no row cannot tell a missing object from one hidden by a policy, so both
// get this answer.
StorageError StorageError::objectNotFound()
{
    return StorageError(404, QStringLiteral("NoSuchKey"), QStringLiteral("not_found"),
                        QStringLiteral("Object not found"));
}

StorageError StorageError::bucketNotFound()
{
    return StorageError(404, QStringLiteral("NoSuchBucket"), QStringLiteral("Bucket not found"),
                        QStringLiteral("Bucket not found"));
}

StorageError StorageError::duplicate()
{
    return StorageError(409, QStringLiteral("ResourceAlreadyExists"), QStringLiteral("Duplicate"),
                        QStringLiteral("The resource already exists"));
}

StorageError StorageError::accessDenied(const QString &message)
{
    return StorageError(403, QStringLiteral("AccessDenied"), QStringLiteral("Unauthorized"), message);
}

StorageError StorageError::internal(const QString &message)
{
    return StorageError(500, QStringLiteral("InternalError"), QStringLiteral("internal"), message);
}

StorageError StorageError::fromDatabase(const DatabaseError &error)
{
    // 23505 is a unique violation, 42501 insufficient privilege, which a refused row policy also
    // raises, and 23503 a foreign key violation. Every foreign key violation is answered as a
    // missing bucket, which matters if a storage statement touches a table with other references.
    const QString &state = error.sqlState();
    if (state == u"23505")
        return duplicate();
    if (state == u"42501")
        return accessDenied(error.message());
    if (state == u"23503")
        return bucketNotFound();
    return internal(error.message());
}

HttpResponse StorageError::toResponse() const
{
    // objectNotFound() goes out as HTTP 400 with "statusCode": "404" in the body, internal() as
    // HTTP 500 with "500". The body's status is a string, not a number.
    return HttpResponse::json(m_statusCode >= 500 ? 500 : 400,
                              QJsonObject{{QStringLiteral("statusCode"), QString::number(m_statusCode)},
                                          {QStringLiteral("code"), m_code},
                                          {QStringLiteral("error"), m_error},
                                          {QStringLiteral("message"), message()}});
}

} // namespace hl::localbackend
