/*
 * Turns a stored exception into text by rethrowing it and letting the handlers tell its type.
 */
#include "base/error/error_text.h"

#include "base/error/app_exception.h"
#include "base/error/notice.h"

namespace hl {

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    // NoticedFailure and AppException both derive from std::exception, so their handlers must come
    // before the general one.
    try {
        std::rethrow_exception(error);
    } catch (const NoticedFailure &noticed) {
        // Unwraps to the failure underneath; a null cause ends in the empty text.
        return errorText(noticed.cause());
    } catch (const AppException &exception) {
        return exception.message();
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace hl
