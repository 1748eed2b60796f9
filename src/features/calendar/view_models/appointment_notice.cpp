/*
 * Words the Korean messages for appointment writes and mirror passes and picks their severity. The
 * functions keep no state: each builds its text from the result or exception passed in.
 */
#include "features/calendar/view_models/appointment_notice.h"

#include "backend/backend_exception.h"
#include "base/net/http_error.h"

#include <QStringList>

namespace hl {

Notice appointmentWriteNotice(const QString &done, const AppointmentWrite &write)
{
    QStringList parts;
    // An empty `done` is left out, so the joined text does not begin with a space.
    if (!done.isEmpty())
        parts.append(done);
    // Why it failed is in the log; the change itself waits for the next pass of the mirror.
    if (write.googleFailure)
        parts.append(
            QStringLiteral("Google Calendar에는 반영되지 않았습니다. 다음 동기화 때 다시 반영합니다."));
    if (write.reminderFailure)
        parts.append(QStringLiteral("알림을 맞추지 못했습니다."));
    const bool partly = write.googleFailure || write.reminderFailure;
    return {partly ? Severity::Warning : Severity::Success, parts.join(u' ')};
}

// Only changes sent to Google are reported. With 2 sent and 1 unsent, both sentences appear as a
// warning; with neither, the text is empty and the severity is Success.
Notice googleMirrorNotice(const GoogleMirrorCounts &counts)
{
    QStringList parts;
    if (counts.sent > 0)
        parts.append(
            QStringLiteral("Google Calendar에 반영되지 않았던 변경 %1건을 반영했습니다.").arg(counts.sent));
    if (counts.unsent > 0)
        parts.append(
            QStringLiteral(
                "Google Calendar에 변경 %1건을 아직 반영하지 못했습니다. 다음 동기화 때 다시 반영합니다.")
                .arg(counts.unsent));
    return {counts.unsent > 0 ? Severity::Warning : Severity::Success, parts.join(u' ')};
}

Notice googleMirrorFailureNotice()
{
    return Notice::failure(
        QStringLiteral("Google Calendar와 동기화하지 못했습니다. 다음 동기화 때 다시 시도합니다."));
}

// Rethrows the stored exception to choose the text by its type, so `failure` must not be null.
// Handlers are tried from the top, so an AppException shows its own message only when no handler
// above matches it.
QString appointmentFailureNotice(const QString &lead, const std::exception_ptr &failure)
{
    const QString later = QStringLiteral("잠시 후 다시 시도해주세요.");
    try {
        std::rethrow_exception(failure);
    } catch (const backend::BackendException &refused) {
        if (refused.cause() == FailureCause::Unreachable)
            return lead + QStringLiteral("서버에 연결할 수 없습니다. ") + later;
        if (refused.cause() == FailureCause::Refused)
            return lead + QStringLiteral("이 일정에 대한 권한이 없습니다.");
        // Any other cause gets only the advice to try again later.
        return lead + later;
    } catch (const HttpError &) {
        return lead + later;
    } catch (const AppException &own) {
        // The page's own checks (an empty title, an end before the start) are worded for the user.
        return lead + own.message();
    } catch (...) {
        return lead + later;
    }
}

} // namespace hl
