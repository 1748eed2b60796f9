#include "features/notes/view_models/note_save_failure.h"

#include "backend/backend_exception.h"

namespace hl {

namespace {

const QString lead = QStringLiteral("노트를 저장하지 못했습니다: ");

// No answer, or a gateway that answers but cannot reach its database.
bool isUnreachable(const backend::BackendException &failure)
{
    const int status = failure.status();
    return failure.isNetworkFailure() || status == 502 || status == 503 || status == 504 ||
           failure.code().startsWith(QStringLiteral("08"));
}

bool isRefused(const backend::BackendException &failure)
{
    return failure.status() == 401 || failure.status() == 403 || failure.code() == u"42501";
}

} // namespace

QString noteSaveFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::BackendException &failure) {
        if (isUnreachable(failure))
            return lead + QStringLiteral("서버에 연결할 수 없습니다. 입력한 내용은 편집기에 그대로 있으며, "
                                         "다음에 저장할 때 다시 시도합니다.");
        if (isRefused(failure))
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
    } catch (const backend::BackendException &failure) {
        if (isUnreachable(failure))
            return lead + QStringLiteral("서버에 연결할 수 없습니다. ") + later;
        if (isRefused(failure))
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
