#pragma once

#include "base/error/failure_cause.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace hl {

// The one base of every failure the app reports: a message fit to show the user.
class AppException : public std::exception
{
public:
    explicit AppException(QString message);

    QString message() const { return m_message; }
    // Whether the failure came from a server that could not be reached or refused; the classes that
    // know (a backend call, an HTTP exchange) say so.
    virtual FailureCause cause() const { return FailureCause::Other; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace hl
