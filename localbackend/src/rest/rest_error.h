#pragma once

#include "base/error/app_exception.h"
#include "http/http_response.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace hl::localbackend {

class DatabaseError;

// A refusal in the REST service's error shape: {"code", "message", "details", "hint"} with the
// HTTP status clients expect for it.
class RestError : public AppException
{
public:
    RestError(int status, QString code, const QString &message, QString details = {}, QString hint = {});
    RestError(int status, QString code, const QString &message, QJsonValue details, QString hint);

    // PostgreSQL's error with the status its SQLSTATE maps to. `anonymous` decides 401 or 403 for
    // a refused privilege (42501).
    static RestError fromDatabase(const DatabaseError &error, bool anonymous);
    static RestError badQuery(const QString &message, const QString &details = {});
    static RestError badBody(const QString &message, const QString &details = {});
    // A name the schema cache does not know: the service reloads the cache once and retries
    // before the error reaches the client.
    static RestError unknownName(int status, QString code, const QString &message, QString details = {},
                                 QString hint = {});

    bool isUnknownName() const { return m_unknownName; }
    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    RestError &withHeader(const QByteArray &name, const QByteArray &value);
    HttpResponse toResponse() const;

private:
    int m_status;
    QString m_code;
    QJsonValue m_details;
    QString m_hint;
    bool m_unknownName = false;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace hl::localbackend
