/*
 * Runs the queries on chat rooms and their messages as coroutines over one backend client,
 * converting rows through the models' fromJson() and toJson(). Updates and deletes address a room
 * by its id, and nothing here catches, so a malformed row ends the task with an exception just as
 * a backend error does. The repository caches nothing and holds a bare pointer to the client,
 * which must outlive it and its unfinished tasks.
 */
#include "features/ai/repo/command_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/rest/all_rows.h"
#include "backend/supabase_client.h"
#include "base/json/json_row.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace hl {

namespace {

const QString chatsTable = QStringLiteral("llm_chats");
const QString messagesTable = QStringLiteral("llm_chat_messages");

} // namespace

CommandRepository::CommandRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

// The texts are taken by value in these coroutines, so a suspended task has its own copies and
// does not refer to a caller's temporary.
QCoro::Task<QList<LlmChatModel>> CommandRepository::fetchChatRooms(QString userId) const
{
    // The second sort key settles ties: rooms with an equal created_at keep the same order from
    // one read to the next.
    const QJsonArray rows = co_await backend::readAllRows(m_client->from(chatsTable)
                                                              .select()
                                                              .eq(QStringLiteral("user_id"), userId)
                                                              .order(QStringLiteral("created_at"), {.ascending = false})
                                                              .order(QStringLiteral("id")));
    QList<LlmChatModel> rooms;
    rooms.reserve(rows.size());
    // One row that does not fit fails the whole list; none is skipped.
    for (const QJsonValue &row : rows)
        rooms.append(LlmChatModel::fromJson(row.toObject()));
    co_return rooms;
}

QCoro::Task<QString> CommandRepository::createChatRoom(QString userId, QString title) const
{
    LlmChatModel room;
    room.userId = std::move(userId);
    room.title = std::move(title);
    room.createdAt = QDateTime::currentDateTime();
    room.isSave = false;
    // The room has no id yet, so the insert asks for the stored row back and takes the id from it.
    const QJsonObject row = co_await m_client->from(chatsTable).insert(room.toJson()).select().single();
    co_return JsonRow(row, QStringLiteral("chats row")).id(u"id");
}

QCoro::Task<void> CommandRepository::updateChatRoomTitle(QString chatId, QString title) const
{
    const QJsonObject values{{QStringLiteral("title"), title}};
    // Only the changed column is sent, so this does not overwrite a star set in the meantime.
    co_await m_client->from(chatsTable).update(values).eq(QStringLiteral("id"), chatId);
}

QCoro::Task<void> CommandRepository::updateChatRoomSaveStatus(QString chatId, bool isSave) const
{
    const QJsonObject values{{QStringLiteral("is_save"), isSave}};
    co_await m_client->from(chatsTable).update(values).eq(QStringLiteral("id"), chatId);
}

QCoro::Task<void> CommandRepository::deleteChatRoom(QString chatId) const
{
    // Deleting the messages first, as a separate request, could leave an emptied room behind when
    // the second request fails; the messages' foreign key cascades inside this one statement instead.
    co_await m_client->from(chatsTable).deleteRows().eq(QStringLiteral("id"), chatId);
}

QCoro::Task<void> CommandRepository::saveMessage(LlmChatMessageModel message) const
{
    // An id or time set in the message has no effect, as toJson() omits both.
    co_await m_client->from(messagesTable).insert(message.toJson());
}

QCoro::Task<QList<LlmChatMessageModel>> CommandRepository::fetchMessages(QString chatId, QString userId) const
{
    // Both filters must match, so a message in the room under another user id is left out. The id
    // again settles equal times.
    const QJsonArray rows = co_await backend::readAllRows(m_client->from(messagesTable)
                                                              .select()
                                                              .eq(QStringLiteral("chat_id"), chatId)
                                                              .eq(QStringLiteral("user_id"), userId)
                                                              .order(QStringLiteral("created_at"), {.ascending = true})
                                                              .order(QStringLiteral("id")));
    QList<LlmChatMessageModel> messages;
    messages.reserve(rows.size());
    for (const QJsonValue &row : rows)
        messages.append(LlmChatMessageModel::fromJson(row.toObject()));
    co_return messages;
}

const Provider<std::shared_ptr<CommandRepository>> commandRepoProvider{[](Ref &ref) {
    // The watched value is dereferenced at once, so backendClientProvider must hold a client by
    // then.
    return std::make_shared<CommandRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
