#pragma once

#include "backend/realtime/row_changes.h"

#include <QJsonArray>
#include <QString>

#include <QCoroAsyncGenerator>

#include <memory>
#include <vector>

class QObject;

namespace hl::backend {

class RealtimeStream;

// The lists a live query shows, one per change. Passing failures are left to the live query's own
// retries; one that ends the query ends this stream with that error (or `closedText` when the query
// gave none). Ends quietly when `until` (if given) is destroyed.
QCoro::AsyncGenerator<QJsonArray> liveRows(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                           QString closedText);

// The same over several live queries at once, for a reader that asks anew whenever any of them
// changes: yields the list that changed, whichever it was. The first of them to end ends it.
QCoro::AsyncGenerator<QJsonArray> liveRowsOfAny(std::vector<std::unique_ptr<RealtimeStream>> lists,
                                                QObject *until, QString closedText);

// What each change of a live query did (RealtimeStream::rowsEdited), for a reader that keeps its own
// copy of the list and changes it row by row; ends as liveRows does.
QCoro::AsyncGenerator<RowChanges> liveRowChanges(std::unique_ptr<RealtimeStream> rows, QObject *until,
                                                 QString closedText);

} // namespace hl::backend
