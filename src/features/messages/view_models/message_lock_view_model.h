#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/messages/models/message_lock_answer.h"

#include <QString>

#include <QCoroTask>

namespace hl {

// The signed-in user's message lock, for the conversation window and the settings page. The PIN is
// checked by the backend, which counts wrong guesses; a backend failure is thrown.
class MessageLockViewModel : public AsyncNotifier<EmptyValue>
{
public:
    static const QString wrongPinTitle;
    static const QString wrongPinMessage;
    // Followed by the seconds to wait.
    static const QString tooManyGuessesLead;
    static const QString tooManyGuessesTail;

    // Checks the PIN as typed.
    QCoro::Task<MessageLockAnswer> verify(QString pin);
    // Switches the lock on with `pin` or off; `currentPin` is the stored PIN, when there is one. The
    // profile of usersProvider is loaded again after a change.
    QCoro::Task<MessageLockAnswer> setLock(bool enabled, QString pin, QString currentPin);

    // What the user is told about an answer that is not right.
    static QString refusalText(const MessageLockAnswer &answer);

protected:
    QCoro::Task<EmptyValue> build() override;
};

extern const NotifierProvider<MessageLockViewModel> messageLockProvider;

} // namespace hl
