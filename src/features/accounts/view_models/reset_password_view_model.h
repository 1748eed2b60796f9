#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"

#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class AuthenticationRepository;

// What the password reset page asks of the accounts: a session from the mailed link's code, then the
// new password. Both report their failures to the caller; the state only tells whether the view
// model is ready.
class ResetPasswordViewModel : public AsyncNotifier<EmptyValue>
{
public:
    // Signs in with the link's one-time code. A code works once, and the page may be shown again
    // with the same link (the router makes a new page when the exchange signs the user in), so a
    // code is sent only the first time: false, and nothing sent, ever after.
    QCoro::Task<bool> exchangeCode(QString code);
    QCoro::Task<void> updatePassword(QString password);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    std::shared_ptr<AuthenticationRepository> repository() const;

    std::shared_ptr<AuthenticationRepository> m_repository;
    QSet<QString> m_sentCodes;
};

// The one ResetPasswordViewModel of the container.
extern const NotifierProvider<ResetPasswordViewModel> resetPasswordProvider;

} // namespace hl
