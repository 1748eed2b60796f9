/*
 * Puts a fixed prefix before errorText's result; a null error gives the prefix alone.
 */
#include "base/error/exception_text.h"

#include "base/error/error_text.h"

namespace hl {

QString exceptionText(const std::exception_ptr &error)
{
    return QStringLiteral("Exception: ") + errorText(error);
}

} // namespace hl
