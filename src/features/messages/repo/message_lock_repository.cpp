#include "features/messages/repo/message_lock_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

namespace {

QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

MessageLockRepository::MessageLockRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &MessageLockRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::Task<MessageLockAnswer> MessageLockRepository::verify(QString pin) const
{
    const QJsonObject arguments{{QStringLiteral("pin"), pin}};
    const QJsonValue answer = co_await client().rpc(QStringLiteral("verify_message_lock"), arguments);
    co_return MessageLockAnswer::fromJson(answer);
}

QCoro::Task<MessageLockAnswer> MessageLockRepository::setLock(bool enabled, QString pin,
                                                              QString currentPin) const
{
    const QJsonObject arguments{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("pin"), textOrNull(pin)},
        {QStringLiteral("current_pin"), textOrNull(currentPin)},
    };
    const QJsonValue answer = co_await client().rpc(QStringLiteral("set_message_lock"), arguments);
    co_return MessageLockAnswer::fromJson(answer);
}

const Provider<std::shared_ptr<MessageLockRepository>> messageLockRepo{[](Ref &ref) {
    return std::make_shared<MessageLockRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
