/*
 * Turns the realtime rows addressed to one user into an asynchronous sequence of whole mention
 * lists. fetchMentions opens the stream and passes its ownership to a generator, which queues the
 * stream's signals and yields one converted list for each rows event.
 */
#include "features/collab/repo/mention_repository.h"

#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/async/signal_queue.h"
#include "base/error/app_exception.h"

#include <QJsonArray>
#include <QJsonValue>

#include <memory>
#include <optional>
#include <variant>

namespace hl {

using backend::RealtimeStream;

namespace {

// What the live list reports: its rows, a passing failure (it retries on its own), or its end.
using ListEvent = std::variant<std::monostate, QJsonArray, QString>;

// Taking the pointer by value keeps the stream alive in the coroutine frame for as long as the
// generator exists.
QCoro::AsyncGenerator<QList<MentionModel>> mentionLists(std::unique_ptr<RealtimeStream> rows, QObject *until)
{
    SignalQueue<ListEvent> events;
    events.listen(rows.get(), &RealtimeStream::rowsChanged, until);
    events.listen(rows.get(), &RealtimeStream::errorOccurred, until);
    events.listen(rows.get(), &RealtimeStream::closed, until);
    QString lastError;
    for (;;) {
        // An empty result means the queue has ended, and the sequence finishes without an error.
        std::optional<ListEvent> event = co_await events.next();
        if (!event)
            co_return;
        // An error only supplies the text for a later close: rows, "x", rows yields two lists,
        // while "x" followed by a close throws "x".
        if (const QString *error = std::get_if<QString>(&*event)) {
            lastError = *error;
            continue;
        }
        if (std::holds_alternative<std::monostate>(*event))
            throw AppException(lastError.isEmpty() ? QStringLiteral("The mention list was closed.")
                                                   : lastError);
        QList<MentionModel> mentions;
        // A single malformed row throws from fromJson and ends the whole sequence.
        for (const QJsonValue &row : std::get<QJsonArray>(*event))
            mentions.append(MentionModel::fromJson(row.toObject()));
        co_yield mentions;
    }
}

} // namespace

MentionRepository::MentionRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::AsyncGenerator<QList<MentionModel>> MentionRepository::fetchMentions(QString userId,
                                                                            QObject *until) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    std::unique_ptr<RealtimeStream> rows = m_client->from(QStringLiteral("mentions"))
                                               .stream({QStringLiteral("id")})
                                               .eq(QStringLiteral("to_user_id"), userId)
                                               .order(QStringLiteral("created_at"))
                                               .listen();
    return mentionLists(std::move(rows), until);
}

} // namespace hl
