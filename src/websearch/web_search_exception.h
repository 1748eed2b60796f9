#pragma once

#include "base/error/app_exception.h"

#include <QString>

#include <exception>

namespace hl {

// The one failure of WebSearchService's operations.
class WebSearchException : public AppException
{
public:
    explicit WebSearchException(const QString &message);

    // "WebSearchException: " followed by the message.
    QString toString() const;

    // A caught failure as the web search words it inside its own messages: a WebSearchException by
    // its toString(), anything else by its text.
    static QString describe(const std::exception_ptr &error);
};

} // namespace hl
