#include "features/messages/view_models/message_lock_settings.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/messages/models/message_lock_answer.h"
#include "features/messages/view_models/message_lock_view_model.h"

#include <QPointer>

namespace hl {

const QString MessageLockSettings::verifyFirstMessage = QStringLiteral("비밀번호를 먼저 확인해주세요.");
const QString MessageLockSettings::wrongPinMessage = QStringLiteral("잘못된 비밀번호입니다.");
const QString MessageLockSettings::verifiedMessage =
    QStringLiteral("비밀번호가 확인되었습니다. 이제 설정을 변경할 수 있습니다.");
const QString MessageLockSettings::mismatchMessage = QStringLiteral("새 비밀번호가 일치하지 않습니다.");
const QString MessageLockSettings::emptyPinMessage = QStringLiteral("비밀번호를 입력해주세요.");
const QString MessageLockSettings::notDigitsMessage = QStringLiteral("비밀번호는 숫자만 입력할 수 있습니다.");
const QString MessageLockSettings::savedMessage = QStringLiteral("메시지 잠금 설정이 업데이트되었습니다.");
const QString MessageLockSettings::verifyFailedLead = QStringLiteral("비밀번호를 확인하지 못했습니다: ");
const QString MessageLockSettings::saveFailedLead = QStringLiteral("메시지 잠금 설정에 실패했습니다: ");

namespace {

QString refusal(const MessageLockAnswer &answer)
{
    return answer.status == MessageLockAnswer::Status::Limited ? MessageLockViewModel::refusalText(answer)
                                                               : MessageLockSettings::wrongPinMessage;
}

} // namespace

MessageLockSettings::MessageLockSettings(ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_providers(providers)
{
}

void MessageLockSettings::initialize(bool hasMessageLock)
{
    setState(hasMessageLock, !hasMessageLock);
}

void MessageLockSettings::setState(bool lockSwitch, bool editPermission)
{
    if (lockSwitch == m_lockSwitch && editPermission == m_editPermission)
        return;
    m_lockSwitch = lockSwitch;
    m_editPermission = editPermission;
    Q_EMIT changed();
}

MessageLockSettings::Outcome MessageLockSettings::toggleMessageLock(bool on)
{
    if (m_lockSwitch && !m_editPermission)
        return {verifyFirstMessage, true};
    setState(on, on);
    return {};
}

QCoro::Task<MessageLockSettings::Outcome> MessageLockSettings::verifyExistingPassword(QString currentPin)
{
    const QPointer<MessageLockSettings> self(this);
    const QString pin = currentPin.trimmed();
    MessageLockAnswer answer;
    try {
        answer = co_await m_providers.notifier(messageLockProvider)->verify(pin);
    } catch (...) {
        co_return Outcome{verifyFailedLead + errorText(std::current_exception()), true};
    }
    if (!answer.ok())
        co_return Outcome{refusal(answer), true};
    if (self) {
        m_confirmedPin = pin;
        setState(m_lockSwitch, true);
    }
    co_return Outcome{verifiedMessage, false};
}

QCoro::Task<MessageLockSettings::Outcome> MessageLockSettings::saveMessageLockPassword(QString newPin,
                                                                                       QString confirmation)
{
    const QPointer<MessageLockSettings> self(this);
    const QString pin = newPin.trimmed();
    const bool enabled = m_lockSwitch;
    if (enabled) {
        if (pin != confirmation.trimmed())
            co_return Outcome{mismatchMessage, true};
        if (pin.isEmpty())
            co_return Outcome{emptyPinMessage, true};
        if (!isPinText(pin))
            co_return Outcome{notDigitsMessage, true};
    }
    // Named first: g++ 12 destroys a temporary made inside a co_await expression twice.
    const QString storedPin = enabled ? pin : QString();
    MessageLockAnswer answer;
    try {
        answer =
            co_await m_providers.notifier(messageLockProvider)->setLock(enabled, storedPin, m_confirmedPin);
    } catch (...) {
        co_return Outcome{saveFailedLead + errorText(std::current_exception()), true};
    }
    if (!answer.ok())
        co_return Outcome{refusal(answer), true};
    if (self) {
        m_confirmedPin.clear();
        setState(m_lockSwitch, false);
    }
    co_return Outcome{savedMessage, false};
}

} // namespace hl

#include "moc_message_lock_settings.cpp"
