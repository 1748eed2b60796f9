/*
 * Flattens a failed sign-up's exception to one line of text and picks the user's Korean sentence
 * by searching such text for known fragments.
 */
#include "features/accounts/views/sign_up_error_message.h"

#include "backend/backend_exception.h"
#include "base/error/error_text.h"

namespace hl {

QString signUpErrorMessage(const QString &errorText)
{
    if (errorText.contains(QStringLiteral("user_already_exists")) ||
        errorText.contains(QStringLiteral("User already registered")))
        return QStringLiteral("이미 등록된 이메일입니다.");
    if (errorText.contains(QStringLiteral("network")))
        return QStringLiteral("네트워크 연결을 확인해주세요.");
    return QStringLiteral("회원가입 중 오류가 발생했습니다.\n잠시 후 다시 시도해주세요.");
}

QString signUpErrorText(const std::exception_ptr &error)
{
    // rethrow_exception must not get a null pointer; no error gives an empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const backend::BackendException &failure) {
        if (failure.code().isEmpty())
            return failure.message();
        // Message "M" with code "network_error" becomes "M (code: network_error)".
        return failure.message() + QStringLiteral(" (code: ") + failure.code() + QStringLiteral(")");
    } catch (...) {
        return errorText(error);
    }
}

} // namespace hl
