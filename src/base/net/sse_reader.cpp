#include "base/net/sse_reader.h"

#include "base/net/stream_format_error.h"

namespace hl {

namespace {

constexpr QByteArrayView utf8Bom("\xEF\xBB\xBF");

// Only plain decimal digits count; anything else, or a value too large to mean anything, is ignored.
std::optional<qint64> retryMillis(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > 18)
        return std::nullopt;
    qint64 millis = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        millis = millis * 10 + (c - '0');
    }
    return millis;
}

} // namespace

SseReader::SseReader(qsizetype maxEventBytes) : m_lines(maxEventBytes), m_maxEventBytes(maxEventBytes)
{
}

QList<SseEvent> SseReader::feed(QByteArrayView chunk)
{
    QList<SseEvent> events;
    m_lines.push(chunk);
    try {
        while (const std::optional<QByteArrayView> line = m_lines.next())
            processLine(*line, events);
    } catch (const StreamFormatError &) {
        m_lines.clear(); // the rest of the chunk must not be read after the caller let go of it
        throw;
    }
    return events;
}

void SseReader::processLine(QByteArrayView line, QList<SseEvent> &events)
{
    if (m_atStreamStart) {
        m_atStreamStart = false;
        if (line.startsWith(utf8Bom))
            line = line.sliced(utf8Bom.size());
    }
    if (line.isEmpty()) {
        dispatch(events);
        return;
    }
    if (line.front() == ':')
        return;
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
        processField(line, {});
        return;
    }
    QByteArrayView value = line.sliced(colon + 1);
    if (value.startsWith(' '))
        value = value.sliced(1);
    processField(line.first(colon), value);
}

void SseReader::processField(QByteArrayView name, QByteArrayView value)
{
    if (name == "data") {
        if (m_data.size() + value.size() + 1 > m_maxEventBytes) {
            m_data.clear();
            m_dataSeen = false;
            throw StreamFormatError(QStringLiteral("An event of the stream holds more than %1 bytes of data")
                                        .arg(m_maxEventBytes));
        }
        if (m_dataSeen)
            m_data.append('\n');
        m_data.append(value);
        m_dataSeen = true;
    } else if (name == "event") {
        m_eventType = value.toByteArray();
    } else if (name == "id") {
        if (!value.contains('\0'))
            m_lastEventId = QString::fromUtf8(value); // decoded once, shared by every later event
    } else if (name == "retry") {
        if (const std::optional<qint64> millis = retryMillis(value))
            m_retry = millis;
    }
}

void SseReader::dispatch(QList<SseEvent> &events)
{
    if (m_dataSeen) {
        SseEvent event;
        if (!m_eventType.isEmpty())
            event.event = QString::fromUtf8(m_eventType);
        event.data = QString::fromUtf8(m_data);
        event.id = m_lastEventId;
        event.retry = m_retry;
        events.append(std::move(event));
    }
    // truncate keeps the capacity, so a long stream does not reallocate per event
    m_data.truncate(0);
    m_eventType.truncate(0);
    m_dataSeen = false;
}

} // namespace hl
