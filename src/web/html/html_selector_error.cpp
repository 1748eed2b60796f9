/*
 * Builds the exception message by appending the rejected selector to a fixed text.
 */
#include "web/html/html_selector_error.h"

namespace hl::web {

HtmlSelectorError::HtmlSelectorError(const QString &selector)
    : AppException(u"Unsupported CSS selector: " + selector)
{
}

} // namespace hl::web
