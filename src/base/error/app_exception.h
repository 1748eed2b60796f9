#pragma once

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
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace hl
