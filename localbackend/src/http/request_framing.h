#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hl::localbackend {

// Follows the requests on one HTTP/1.1 connection byte by byte, only far enough to know where each
// head and body ends and how large a body is, so that the gateway can refuse a body before it has
// been read whole. Bodies are counted, never kept; a head is kept until it is complete.
class RequestFraming
{
public:
    // What a completed head says about its request.
    struct Head
    {
        QByteArray method;
        QByteArray target; // as sent: path and query, still percent-encoded
        qint64 contentLength = 0;
        bool chunked = false;
        // A bodiless GET that asks to become a WebSocket: the connection stops being HTTP.
        bool webSocketUpgrade = false;
    };

    enum class Event {
        NeedMore,     // every byte given was taken
        Head,         // a head is complete (head()); set the body limit before reading on
        BodyTooLarge, // the body went past the limit; the rest of it is still followed
        End,          // the request (head and body) is complete
        Malformed,    // the bytes are no HTTP request: the connection cannot be followed further
        HeadTooLarge, // no end of the head within maxHeadBytes
    };

    static constexpr qsizetype maxHeadBytes = 64 * 1024;

    // Takes bytes from `data` starting at `*offset` and stops after the first event, with `*offset`
    // just past the bytes that led to it.
    Event read(QByteArrayView data, qsizetype *offset);
    // Counts `count` body bytes without their content; only while bodyBytesAhead() covers them.
    void skipBody(qint64 count);

    const Head &head() const { return m_head; }
    // The largest body the current request may have; a chunked body is checked as it comes.
    void setBodyLimit(qint64 maxBytes) { m_bodyLimit = maxBytes; }
    // Body bytes that can be counted without looking at them (the rest of a Content-Length body).
    qint64 bodyBytesAhead() const { return m_state == State::FixedBody ? m_remaining : 0; }
    // Every request begun has been followed to its end: the client owes no bytes.
    bool betweenRequests() const { return m_state == State::Head && m_buffer.isEmpty(); }

private:
    enum class State { Head, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailer };

    Event readHeadBytes(QByteArrayView data, qsizetype *offset);
    Event parseHead();
    // Collects one line (without its end) into m_line; false when it has not ended yet.
    bool readLine(QByteArrayView data, qsizetype *offset, bool *tooLong);
    // NeedMore when the chunk size was taken and reading goes on.
    Event readChunkSize(QByteArray line);
    Event bodyDone();

    State m_state = State::Head;
    QByteArray m_buffer; // the head so far, or the current chunk-size, chunk-end or trailer line
    Head m_head;
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_bodyLimit = -1;
    bool m_reportedTooLarge = false;
};

} // namespace hl::localbackend
