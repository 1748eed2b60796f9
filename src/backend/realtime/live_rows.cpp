#include "backend/realtime/live_rows.h"

#include "backend/realtime/realtime_stream.h"
#include "base/async/signal_queue.h"
#include "base/error/app_exception.h"

#include <optional>
#include <variant>

namespace hl::backend {

namespace {

// What the live query reports: its rows, a passing failure, or its end.
using ListEvent = std::variant<std::monostate, QJsonArray, QString>;

} // namespace

QCoro::AsyncGenerator<QJsonArray> liveRows(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                           QString closedText)
{
    std::vector<std::unique_ptr<RealtimeStream>> lists;
    lists.push_back(std::move(rows));
    return liveRowsOfAny(std::move(lists), until, std::move(closedText));
}

QCoro::AsyncGenerator<QJsonArray> liveRowsOfAny(std::vector<std::unique_ptr<RealtimeStream>> lists,
                                                QObject *until, QString closedText)
{
    SignalQueue<ListEvent> events;
    for (const std::unique_ptr<RealtimeStream> &rows : lists) {
        events.listen(rows.get(), &RealtimeStream::rowsChanged, until);
        events.listen(rows.get(), &RealtimeStream::errorOccurred, until);
        events.listen(rows.get(), &RealtimeStream::closed, until);
    }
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
            throw AppException(lastError.isEmpty() ? closedText : lastError);
        co_yield std::get<QJsonArray>(*event);
    }
}

} // namespace hl::backend
