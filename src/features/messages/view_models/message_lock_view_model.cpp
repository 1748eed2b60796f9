#include "features/messages/view_models/message_lock_view_model.h"

#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/messages/repo/message_lock_repository.h"

namespace hl {

const QString MessageLockViewModel::wrongPinTitle = QStringLiteral("잘못된 비밀번호");
const QString MessageLockViewModel::wrongPinMessage = QStringLiteral("올바른 비밀번호를 입력해주세요.");
const QString MessageLockViewModel::tooManyGuessesLead = QStringLiteral("비밀번호를 너무 많이 틀렸습니다. ");
const QString MessageLockViewModel::tooManyGuessesTail = QStringLiteral("초 후에 다시 시도해주세요.");

QCoro::Task<EmptyValue> MessageLockViewModel::build()
{
    co_return EmptyValue{};
}

QCoro::Task<MessageLockAnswer> MessageLockViewModel::verify(QString pin)
{
    const auto guard = keepAlive();
    co_return co_await ref().read(messageLockRepo)->verify(pin);
}

QCoro::Task<MessageLockAnswer> MessageLockViewModel::setLock(bool enabled, QString pin, QString currentPin)
{
    const auto guard = keepAlive();
    const MessageLockAnswer answer = co_await ref().read(messageLockRepo)->setLock(enabled, pin, currentPin);
    if (answer.ok()) {
        if (const std::optional<backend::User> user = currentUser(ref().container()))
            co_await ref().notifier(usersProvider(user->id()))->refreshProfile();
    }
    co_return answer;
}

QString MessageLockViewModel::refusalText(const MessageLockAnswer &answer)
{
    if (answer.status == MessageLockAnswer::Status::Limited)
        return tooManyGuessesLead + QString::number(answer.retryAfterSeconds) + tooManyGuessesTail;
    return wrongPinMessage;
}

const NotifierProvider<MessageLockViewModel> messageLockProvider;

} // namespace hl
