#include "backend/rest/all_rows.h"

#include "backend/backend_exception.h"
#include "backend/client/response_json.h"
#include "backend/rest/condition.h"

#include <QJsonValue>
#include <QString>

#include <deque>
#include <exception>
#include <utility>

namespace hl::backend {

namespace {

// As many as the network layer sends to one host at once.
constexpr std::size_t pagesInFlight = 6;

QCoro::Task<RowPage> readRestPage(RestRequest request, qint64 offset, std::optional<qint64> limit,
                                  bool counted)
{
    if (offset > 0)
        request.query.set(QStringLiteral("offset"), QString::number(offset));
    if (limit)
        request.query.set(QStringLiteral("limit"), QString::number(*limit));
    if (counted)
        request.addPrefer(QStringLiteral("count=exact"));
    // Each awaited task is named first: a temporary argument inside a co_await expression is not
    // destroyed reliably by every compiler this builds with.
    QCoro::Task<HttpResponse> sending = sendRestRequest(std::move(request));
    const HttpResponse response = co_await sending;
    QCoro::Task<RowPage> reading = rowPageOf(response);
    co_return co_await reading;
}

QCoro::Task<QJsonArray> readAllPagesOf(RestRequest request)
{
    RowPageReader readPage = [request](qint64 offset, std::optional<qint64> limit, bool counted) {
        return readRestPage(request, offset, limit, counted);
    };
    QCoro::Task<QJsonArray> reading = readAllPages(std::move(readPage));
    co_return co_await reading;
}

// The conditions that keep a read by key inside `range`: the order column's own bounds (the part an
// index on both key columns walks to), and the tie column where a bound row shares its value.
QList<Condition> rangeConditions(const KeyOrder &order, const KeyRange &range)
{
    QList<Condition> conditions;
    if (range.from) {
        const QVariant value = range.from->value(order.column).toVariant();
        const QVariant tie = range.from->value(order.tie).toVariant();
        conditions << Condition::gte(order.column, value)
                   << Condition::anyOf({Condition::gt(order.column, value),
                                        range.fromIncluded ? Condition::gte(order.tie, tie)
                                                           : Condition::gt(order.tie, tie)});
    }
    if (range.before) {
        const QVariant value = range.before->value(order.column).toVariant();
        conditions << Condition::lte(order.column, value)
                   << Condition::anyOf(
                          {Condition::lt(order.column, value),
                           Condition::lt(order.tie, range.before->value(order.tie).toVariant())});
    }
    return conditions;
}

QCoro::Task<RowPage> readKeyRange(RestRequest request, KeyOrder order, KeyRange range, bool counted)
{
    for (const Condition &condition : rangeConditions(order, range))
        request.query.append(condition.parameterKey(), condition.parameterValue());
    QCoro::Task<RowPage> reading = readRestPage(std::move(request), 0, std::nullopt, counted);
    co_return co_await reading;
}

void requireCount(const RowPage &page)
{
    if (page.total < 0)
        throw BackendException(page.status, QStringLiteral("invalid_count"),
                               QStringLiteral("The backend did not report how many rows the list has"));
}

// Every row of one range: more than one page only when the range holds more rows than the server
// answers with at once.
QCoro::Task<QJsonArray> readWholeRange(KeyRangeReader readRange, KeyRange range)
{
    QJsonArray rows;
    for (;;) {
        QCoro::Task<RowPage> reading = readRange(range, true);
        const RowPage page = co_await reading;
        requireCount(page);
        for (const QJsonValue &row : page.rows)
            rows.append(row);
        if (page.rows.isEmpty() || page.rows.size() >= page.total)
            co_return rows;
        range.from = page.rows.last().toObject();
        range.fromIncluded = false;
    }
}

// Awaits the reads in flight in the order they went out, hands each one's result to `take` and
// starts more with `readMore`, until none is left. After a failure nothing more is handed over or
// started, and the failure is thrown once every read in flight is back.
template<typename Result, typename Take, typename ReadMore>
QCoro::Task<void> takeInOrder(std::deque<QCoro::Task<Result>> &inFlight, Take take, ReadMore readMore)
{
    std::exception_ptr failure;
    while (!inFlight.empty()) {
        QCoro::Task<Result> reading = std::move(inFlight.front());
        inFlight.pop_front();
        try {
            Result result = co_await reading;
            if (!failure)
                take(std::move(result));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (!failure)
            readMore();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<RowPage> rowPageOf(HttpResponse response)
{
    QCoro::Task<QJsonValue> parsing = readResponseJson(response);
    const QJsonValue json = co_await parsing;
    if (!json.isArray() && !json.isNull() && !json.isUndefined())
        throw BackendException(
            response.status, QStringLiteral("invalid_json"),
            QStringLiteral("The backend sent one value where a list of rows was expected"));
    RowPage page{json.toArray(), -1, response.status};
    // "0-999/4211", "*/0"
    const QByteArray range = response.header("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash < 0 ? -1 : range.mid(slash + 1).trimmed().toLongLong(&ok);
    if (ok)
        page.total = total;
    co_return page;
}

QCoro::Task<QJsonArray> readAllPages(RowPageReader readPage)
{
    // The first page as long as the server allows, with the total: most lists end there. Its
    // length, when short of the total, is the server's cap, and so the size of every further page.
    QCoro::Task<RowPage> reading = readPage(0, std::nullopt, true);
    RowPage first = co_await reading;
    QJsonArray rows = std::move(first.rows);
    requireCount(first);
    const qint64 pageSize = rows.size();
    if (pageSize >= first.total)
        co_return rows;
    if (pageSize == 0)
        throw BackendException(first.status, QStringLiteral("invalid_range"),
                               QStringLiteral("The backend counted rows but sent none of them"));

    // The pages the count promises, a few side by side: a long list then costs a round trip per few
    // pages instead of one per page. Each is awaited in turn (a failure is thrown once every read in
    // flight is back), so the rows keep their order whichever page answers first.
    std::deque<QCoro::Task<RowPage>> inFlight;
    qint64 nextOffset = pageSize;
    // A count that fills its last page exactly needs the empty page after it to be sure: it goes
    // out with the others rather than after them.
    auto readMore = [&] {
        while (inFlight.size() < pagesInFlight && nextOffset <= first.total) {
            inFlight.push_back(readPage(nextOffset, pageSize, false));
            nextOffset += pageSize;
        }
    };
    readMore();
    qint64 lastPageSize = pageSize;
    QCoro::Task<void> taking = takeInOrder(
        inFlight,
        [&](RowPage page) {
            for (const QJsonValue &row : page.rows)
                rows.append(row);
            lastPageSize = page.rows.size();
        },
        readMore);
    co_await taking;

    // Rows added meanwhile come after the ones counted (the order is by a unique key), so reading
    // goes on until a page is short rather than stopping at the total.
    while (lastPageSize >= pageSize) {
        QCoro::Task<RowPage> readingNext = readPage(rows.size(), pageSize, false);
        const RowPage next = co_await readingNext;
        for (const QJsonValue &row : next.rows)
            rows.append(row);
        lastPageSize = next.rows.size();
    }
    co_return rows;
}

QCoro::Task<void> readAllPagesByKey(KeyRangeReader readRange, PageStartReader pageStarts, RowsSink takeRows)
{
    QCoro::Task<RowPage> reading = readRange(KeyRange{}, true);
    RowPage first = co_await reading;
    requireCount(first);
    const qint64 pageSize = first.rows.size();
    if (pageSize >= first.total) {
        takeRows(std::move(first.rows));
        co_return;
    }
    if (pageSize == 0)
        throw BackendException(first.status, QStringLiteral("invalid_range"),
                               QStringLiteral("The backend counted rows but sent none of them"));

    // The first range begins after the last row read, whatever was added or removed before it since.
    const QJsonObject last = first.rows.last().toObject();
    takeRows(std::move(first.rows));
    QCoro::Task<QJsonArray> startsReading = pageStarts(last, pageSize);
    const QJsonArray starts = co_await startsReading;
    QList<KeyRange> ranges{KeyRange{.from = last, .fromIncluded = false}};
    for (const QJsonValue &start : starts) {
        ranges.last().before = start.toObject();
        ranges.append(KeyRange{.from = start.toObject()});
    }

    // A few side by side; each is awaited in turn (a failure is thrown once every read in flight is
    // back), so the parts keep their order whichever range answers first.
    std::deque<QCoro::Task<QJsonArray>> inFlight;
    qsizetype next = 0;
    auto readMore = [&] {
        while (inFlight.size() < pagesInFlight && next < ranges.size())
            inFlight.push_back(readWholeRange(readRange, ranges[next++]));
    };
    readMore();
    QCoro::Task<void> taking = takeInOrder(inFlight, takeRows, readMore);
    co_await taking;
}

QCoro::Task<void> readAllRowsByKey(RestQuery query, KeyOrder order, PageStartReader pageStarts,
                                   RowsSink takeRows)
{
    query.order(order.column).order(order.tie);
    KeyRangeReader readRange = [request = query.request(), order](KeyRange range, bool counted) {
        return readKeyRange(request, order, std::move(range), counted);
    };
    QCoro::Task<void> reading =
        readAllPagesByKey(std::move(readRange), std::move(pageStarts), std::move(takeRows));
    co_await reading;
}

QCoro::Task<QJsonArray> readAllRows(RestQuery query)
{
    return readAllPagesOf(query.request());
}

QCoro::Task<QJsonArray> readAllRows(RpcCall call)
{
    return readAllPagesOf(call.request());
}

} // namespace hl::backend
