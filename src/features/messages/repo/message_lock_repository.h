#pragma once

#include "base/state/provider.h"
#include "features/messages/models/message_lock_answer.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The signed-in user's message lock. The PIN never comes back from the backend: it is checked there,
// and wrong guesses are counted there. Every failure reaches the caller.
class MessageLockRepository
{
public:
    explicit MessageLockRepository(backend::SupabaseClient &client);

    // Checks the PIN as typed (digits, leading zeros included).
    QCoro::Task<MessageLockAnswer> verify(QString pin) const;
    // Switches the lock on with `pin`, or off. While a PIN is stored, `currentPin` must be it; a wrong
    // one is answered (and counted) as verify() answers it, and nothing changes.
    QCoro::Task<MessageLockAnswer> setLock(bool enabled, QString pin, QString currentPin) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one MessageLockRepository, over the container's backend client.
extern const Provider<std::shared_ptr<MessageLockRepository>> messageLockRepo;

} // namespace hl
