/*
 * Turns the signals of one or more live queries into an async stream the reader can loop over.
 * Rows, failures and closings of every query go into one queue, and a single loop takes them out
 * in turn, yielding rows, remembering failures and throwing on a closing. The stream owns the
 * queries, so they live as long as its coroutine frame does.
 */
#include "backend/realtime/live_rows.h"

#include "backend/realtime/realtime_stream.h"
#include "base/async/signal_queue.h"
#include "base/error/app_exception.h"

#include <optional>
#include <variant>

namespace hl::backend {

namespace {

// What the live query reports: its rows (or what changed in them), a passing failure, or its end.
template<typename Rows>
using ListEvent = std::variant<std::monostate, Rows, QString>;

// The lists (or changes) `signal` of each query gives, until one of the queries ends.
template<typename Rows, typename Signal>
QCoro::AsyncGenerator<Rows> liveEvents(std::vector<std::unique_ptr<RealtimeStream>> lists, Signal signal,
                                       QObject *until, QString closedText)
{
    // A local of the coroutine, so it is destroyed before the `lists` parameter, while the queries
    // it listens to still exist.
    SignalQueue<ListEvent<Rows>> events;
    for (const std::unique_ptr<RealtimeStream> &rows : lists) {
        events.listen(rows.get(), signal, until);
        events.listen(rows.get(), &RealtimeStream::errorOccurred, until);
        events.listen(rows.get(), &RealtimeStream::closed, until);
    }
    QString lastError;
    for (;;) {
        std::optional<ListEvent<Rows>> event = co_await events.next();
        // The queue has no more to give, which ends the stream without an error.
        if (!event)
            co_return;
        // A failure does not end the stream; its text is kept in case a closing follows, and a
        // newer failure replaces it.
        if (const QString *error = std::get_if<QString>(&*event)) {
            lastError = *error;
            continue;
        }
        // The closed signal arrives as monostate. Whichever query sent it, the whole stream ends
        // here.
        if (std::holds_alternative<std::monostate>(*event))
            throw AppException(lastError.isEmpty() ? closedText : lastError);
        co_yield std::get<Rows>(*event);
    }
}

} // namespace

QCoro::AsyncGenerator<QJsonArray> liveRows(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                           QString closedText)
{
    std::vector<std::unique_ptr<RealtimeStream>> lists;
    // Moved in by push_back because a unique_ptr cannot be copied out of an initializer list.
    lists.push_back(std::move(rows));
    return liveRowsOfAny(std::move(lists), until, std::move(closedText));
}

QCoro::AsyncGenerator<QJsonArray> liveRowsOfAny(std::vector<std::unique_ptr<RealtimeStream>> lists,
                                                QObject *until, QString closedText)
{
    return liveEvents<QJsonArray>(std::move(lists), &RealtimeStream::rowsChanged, until,
                                  std::move(closedText));
}

QCoro::AsyncGenerator<RowChanges> liveRowChanges(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                                 QString closedText)
{
    std::vector<std::unique_ptr<RealtimeStream>> lists;
    lists.push_back(std::move(rows));
    return liveEvents<RowChanges>(std::move(lists), &RealtimeStream::rowsEdited, until,
                                  std::move(closedText));
}

} // namespace hl::backend
