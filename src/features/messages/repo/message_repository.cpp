#include "features/messages/repo/message_repository.h"

#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/async/signal_queue.h"
#include "base/error/app_exception.h"
#include "features/messages/repo/unread_rooms.h"

#include <QJsonArray>

#include <memory>
#include <optional>
#include <variant>

namespace hl {

using backend::RealtimeStream;

namespace {

// What the live list reports: its rows, a passing failure (it retries on its own), or its end.
using ListEvent = std::variant<std::monostate, QJsonArray, QString>;

QCoro::AsyncGenerator<bool> unreadStates(std::unique_ptr<RealtimeStream> rooms, QString userId,
                                         QObject *until)
{
    SignalQueue<ListEvent> events;
    events.listen(rooms.get(), &RealtimeStream::rowsChanged, until);
    events.listen(rooms.get(), &RealtimeStream::errorOccurred, until);
    events.listen(rooms.get(), &RealtimeStream::closed, until);
    QString lastError;
    for (;;) {
        std::optional<ListEvent> event = co_await events.next();
        if (!event)
            co_return;
        if (const QString *error = std::get_if<QString>(&*event)) {
            lastError = *error;
            continue;
        }
        if (std::holds_alternative<std::monostate>(*event))
            throw AppException(lastError.isEmpty() ? QStringLiteral("The room list was closed.") : lastError);
        co_yield hasUnreadRoom(std::get<QJsonArray>(*event), userId);
    }
}

} // namespace

MessageRepository::MessageRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::AsyncGenerator<bool> MessageRepository::hasNewMessage(QString userId, QObject *until) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    // No filter: the backend shows a user only the rooms they take part in.
    std::unique_ptr<RealtimeStream> rooms =
        m_client->from(QStringLiteral("chat_rooms")).stream({QStringLiteral("id")}).listen();
    return unreadStates(std::move(rooms), std::move(userId), until);
}

} // namespace hl
