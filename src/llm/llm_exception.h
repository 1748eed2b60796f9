#pragma once

#include "base/error/app_exception.h"

#include <QByteArray>
#include <QString>

namespace hl::llm {

// A failed model or embeddings call: the provider refused the request, broke off a streamed answer,
// sent something unreadable, or could not be reached. message() is fit to show and never holds the
// API key. When the provider answered with an error status, status() and body() hold what it said.
class LlmException : public AppException
{
public:
    explicit LlmException(QString message, QString providerMessage = {}, int status = 0,
                          QByteArray body = {});

    // The error text the provider itself gave, empty when it gave none.
    QString providerMessage() const { return m_providerMessage; }
    int status() const { return m_status; }
    QByteArray body() const { return m_body; }

private:
    QString m_providerMessage;
    int m_status;
    QByteArray m_body;
};

} // namespace hl::llm
