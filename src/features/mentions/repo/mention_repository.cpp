/*
 * Reads and writes mentions through a backend client that the repository does not own. For
 * reading, a live query delivers whole JSON lists, and mentionLists turns each into models as the
 * consumer asks for it. For writing, a mention becomes one inserted row. Both entry points first
 * check that the client still exists.
 */
#include "features/mentions/repo/mention_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/rest_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

#include <QJsonArray>
#include <QJsonValue>

#include <memory>
#include <optional>

namespace hl {

using backend::RealtimeStream;

namespace {

// The source generator is taken by value so that it lives in the coroutine's frame for as long as
// the consumer iterates.
QCoro::AsyncGenerator<QList<MentionModel>> mentionLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QList<MentionModel> mentions;
        // Each yield is a complete list that replaces the last one, and an empty array yields an
        // empty list. An exception from fromJson leaves the coroutine and so ends the stream.
        for (const QJsonValue &row : *it)
            mentions.append(MentionModel::fromJson(row.toObject()));
        co_yield mentions;
        co_await ++it;
    }
}

} // namespace

MentionRepository::MentionRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::AsyncGenerator<QList<MentionModel>> MentionRepository::fetchMentions(QString userId,
                                                                            QObject *until) const
{
    // This method is not itself a coroutine: the exception is thrown by the call, and listen()
    // also runs during the call, before the consumer asks for the first list.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    std::unique_ptr<RealtimeStream> rows = m_client->from(QStringLiteral("mentions"))
                                               .stream({QStringLiteral("id")})
                                               .eq(QStringLiteral("to_user_id"), userId)
                                               .order(QStringLiteral("created_at"))
                                               .listen();
    return mentionLists(
        backend::liveRows(std::move(rows), until, QStringLiteral("The mention list was closed.")));
}

// The mention is taken by value because the coroutine may suspend after the caller's object is
// gone. Here a missing client is reported when the task is awaited.
QCoro::Task<void> MentionRepository::createMention(MentionModel mention) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    const QJsonObject row = mention.toJson();
    backend::RestQuery insert = m_client->from(QStringLiteral("mentions")).insert(row);
    co_await insert;
}

const Provider<std::shared_ptr<MentionRepository>> mentionRepo{[](Ref &ref) {
    return std::make_shared<MentionRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
