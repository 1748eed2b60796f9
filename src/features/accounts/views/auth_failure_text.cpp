/*
 * Turns a failed auth call into the sentence a page shows. The exception is rethrown to learn its
 * type; a backend refusal is looked up by its code in a fixed table, and whatever the table does
 * not cover goes on to failureShownText with the caller's own wording.
 */
#include "features/accounts/views/auth_failure_text.h"

#include "backend/backend_exception.h"
#include "ui/spawn_shown.h"

#include <QHash>

namespace hl {

namespace {

// By the auth server's error code.
QString refusalText(const QString &code)
{
    // Built once, on the first call, and shared by later ones. Several codes may lead to the same
    // sentence, as both session codes do.
    static const QHash<QString, QString> texts{
        {QStringLiteral("invalid_credentials"), QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다.")},
        {QStringLiteral("email_not_confirmed"),
         QStringLiteral("이메일 인증을 마친 뒤 다시 로그인해 주세요.")},
        {QStringLiteral("validation_failed"), QStringLiteral("이메일 주소를 확인해 주세요.")},
        {QStringLiteral("email_address_invalid"), QStringLiteral("이메일 주소를 확인해 주세요.")},
        {QStringLiteral("user_not_found"), QStringLiteral("가입된 계정을 찾을 수 없습니다.")},
        {QStringLiteral("session_missing"),
         QStringLiteral("재설정 링크가 만료되었습니다. 재설정 메일을 다시 요청해 주세요.")},
        {QStringLiteral("session_not_found"),
         QStringLiteral("재설정 링크가 만료되었습니다. 재설정 메일을 다시 요청해 주세요.")},
        {QStringLiteral("flow_state_not_found"),
         QStringLiteral("재설정 링크가 올바르지 않습니다. 재설정 메일을 다시 요청해 주세요.")},
        {QStringLiteral("flow_state_expired"),
         QStringLiteral("재설정 링크가 만료되었습니다. 재설정 메일을 다시 요청해 주세요.")},
        {QStringLiteral("code_verifier_missing"),
         QStringLiteral(
             "재설정 링크를 이 기기에서 요청하지 않았습니다. 이 기기에서 재설정 메일을 다시 요청해 "
             "주세요.")},
        {QStringLiteral("bad_code_verifier"),
         QStringLiteral(
             "재설정 링크를 이 기기에서 요청하지 않았습니다. 이 기기에서 재설정 메일을 다시 요청해 "
             "주세요.")},
        {QStringLiteral("same_password"), QStringLiteral("지금 비밀번호와 다른 비밀번호를 입력해 주세요.")},
        {QStringLiteral("weak_password"), QStringLiteral("더 안전한 비밀번호를 입력해 주세요.")},
        {QStringLiteral("over_email_send_rate_limit"),
         QStringLiteral("메일 요청이 너무 많습니다. 잠시 후 다시 시도해 주세요.")},
        {QStringLiteral("over_request_rate_limit"),
         QStringLiteral("요청이 너무 많습니다. 잠시 후 다시 시도해 주세요.")},
    };
    // An unlisted code gives an empty string, which authFailureText takes as "no words of our
    // own".
    return texts.value(code);
}

} // namespace

QString authFailureText(const std::exception_ptr &failure, const QString &shownText)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null failure skips this and
        // falls through to the last line.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const backend::BackendException &refused) {
        if (const QString text = refusalText(refused.code()); !text.isEmpty())
            return text;
    } catch (...) {
    }
    // Reached for a null failure, for an exception of another type and for a refusal whose code is
    // not in the table.
    return failureShownText(shownText, failure);
}

} // namespace hl
