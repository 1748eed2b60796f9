#pragma once

#include "base/net/line_splitter.h"
#include "base/net/sse_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace hl {

// Reads a text/event-stream body as it arrives, after the browsers' event-stream rules: fields
// "event", "data", "id" and "retry"; lines starting with ':' are comments; one blank after the colon
// is dropped; a blank line dispatches the event gathered so far, unless it has no data. Chunks may
// split the stream anywhere, a CRLF included. An event still open when the stream ends is incomplete
// and is never dispatched: the stream was cut off before the server finished it.
class SseReader
{
public:
    static constexpr qsizetype defaultMaxEventBytes = 16 * 1024 * 1024;

    // A line or an event's data beyond maxEventBytes throws StreamFormatError from feed().
    explicit SseReader(qsizetype maxEventBytes = defaultMaxEventBytes);

    // The events that this chunk completes, in stream order.
    QList<SseEvent> feed(QByteArrayView chunk);

    QString lastEventId() const { return m_lastEventId; }
    std::optional<qint64> retry() const { return m_retry; }

private:
    void processLine(QByteArrayView line, QList<SseEvent> &events);
    void processField(QByteArrayView name, QByteArrayView value);
    void dispatch(QList<SseEvent> &events);

    LineSplitter m_lines;
    qsizetype m_maxEventBytes;
    QByteArray m_data;
    QByteArray m_eventType;
    QString m_lastEventId;
    std::optional<qint64> m_retry;
    bool m_dataSeen = false;
    bool m_atStreamStart = true;
};

} // namespace hl
