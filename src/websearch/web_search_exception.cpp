/*
 * Words web search failures as text, rethrowing a stored exception to learn its type.
 */
#include "websearch/web_search_exception.h"

#include "base/error/error_text.h"

namespace hl {

WebSearchException::WebSearchException(const QString &message) : AppException(message)
{
}

QString WebSearchException::toString() const
{
    return u"WebSearchException: " + message();
}

QString WebSearchException::describe(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null pointer is undefined behaviour, so null skips to errorText.
        if (error)
            std::rethrow_exception(error);
    } catch (const WebSearchException &exception) {
        return exception.toString();
    } catch (...) {
    }
    return errorText(error);
}

} // namespace hl
