#pragma once

#include <QJsonArray>
#include <QString>

#include <QCoroAsyncGenerator>

#include <memory>

class QObject;

namespace hl::backend {

class RealtimeStream;

// The lists a live query shows, one per change. Passing failures are left to the live query's own
// retries; one that ends the query ends this stream with that error (or `closedText` when the query
// gave none). Ends quietly when `until` (if given) is destroyed.
QCoro::AsyncGenerator<QJsonArray> liveRows(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                           QString closedText);

} // namespace hl::backend
