#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>

namespace hl::localbackend {

// A request the auth service turns down, with the status, error code and message the hosted
// service gives for the same case. Thrown from deep inside a handler, answered by the route.
class AuthRefusal : public std::exception
{
public:
    AuthRefusal(int status, QString code, QString message, QJsonObject extra = {});

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // Further members of the error body, e.g. the reasons of a weak password.
    const QJsonObject &extra() const { return m_extra; }
    const char *what() const noexcept override { return "auth request refused"; }

    static AuthRefusal validationFailed(const QString &message);

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_extra;
};

} // namespace hl::localbackend
