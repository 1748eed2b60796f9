#include "features/notes/view_models/note_save_failure.h"

#include "backend/backend_exception.h"
#include "base/error/notice.h"

namespace hl {

namespace {

const QString lead = QStringLiteral("노트를 저장하지 못했습니다: ");

} // namespace

QString noteSaveFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::BackendException &failure) {
        if (failure.cause() == FailureCause::Unreachable)
            return lead + QStringLiteral("서버에 연결할 수 없습니다. 입력한 내용은 편집기에 그대로 있으며, "
                                         "다음에 저장할 때 다시 시도합니다.");
        if (failure.cause() == FailureCause::Refused)
            return lead + QStringLiteral(
                              "이 노트를 저장할 권한이 없습니다. 입력한 내용은 편집기에 그대로 있습니다.");
        return lead + QStringLiteral("잠시 후 다시 저장해주세요. 입력한 내용은 편집기에 그대로 있습니다.");
    } catch (const AppException &failure) {
        // The session's own failures (a picture that could not be uploaded) are worded for the user.
        return lead + failure.message();
    } catch (...) {
        return lead + QStringLiteral("잠시 후 다시 저장해주세요. 입력한 내용은 편집기에 그대로 있습니다.");
    }
}

QString noteChangeFailureText(const QString &lead, const std::exception_ptr &error)
{
    const QString later = QStringLiteral("잠시 후 다시 시도해주세요.");
    try {
        std::rethrow_exception(error);
    } catch (const NoticedFailure &failure) {
        // A save before the change failed: the user reads why after this change's lead.
        return lead + failure.notice().text;
    } catch (const backend::BackendException &failure) {
        if (failure.cause() == FailureCause::Unreachable)
            return lead + QStringLiteral("서버에 연결할 수 없습니다. ") + later;
        if (failure.cause() == FailureCause::Refused)
            return lead + QStringLiteral("이 노트에 대한 권한이 없습니다.");
        return lead + later;
    } catch (const AppException &failure) {
        // The pane's own failures (a picture the save before publishing could not upload) are worded
        // for the user.
        return lead + failure.message();
    } catch (...) {
        return lead + later;
    }
}

} // namespace hl
