/*
 * Finds a failure's cause by rethrowing it and asking the exception, and maps each cause to the
 * sentence shown for it.
 */
#include "base/error/failure_cause.h"

#include "base/error/app_exception.h"
#include "base/error/notice.h"

namespace hl {

FailureCause failureCause(const std::exception_ptr &failure)
{
    if (!failure)
        return FailureCause::Other;
    try {
        std::rethrow_exception(failure);
    } catch (const NoticedFailure &noticed) {
        // The wrapper has no cause of its own to report, so the wrapped failure decides; a null
        // one gives Other.
        return failureCause(noticed.cause());
    } catch (const AppException &known) {
        return known.cause();
    } catch (...) {
        return FailureCause::Other;
    }
}

QString failureCauseText(FailureCause cause)
{
    // Without a default label, compilers can warn when a new cause has no case.
    switch (cause) {
    case FailureCause::Unreachable:
        return QStringLiteral("서버에 연결할 수 없습니다.");
    case FailureCause::Refused:
        return QStringLiteral("권한이 없습니다.");
    case FailureCause::Other:
        break;
    }
    return {};
}

} // namespace hl
