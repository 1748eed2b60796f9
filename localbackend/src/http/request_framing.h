#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <utility>

namespace hl::localbackend {

// Follows the requests on one HTTP/1.1 connection: where each head and body ends, what the head
// says, and the body's bytes, so that the gateway can refuse a body before it has been read whole.
// A body is kept only when asked for (keepBody); a refused one is counted and dropped.
class RequestFraming
{
public:
    // What a completed head says about its request.
    struct Head
    {
        QByteArray method;
        // As sent: path and query, still percent-encoded. It points into the bytes the head was read
        // from and holds until the next read().
        QByteArrayView target;
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
        qint64 contentLength = 0;
        bool chunked = false;
        // A bodiless GET that asks to become a WebSocket: the connection stops being HTTP.
        bool webSocketUpgrade = false;
        // The client keeps the connection for another request (HTTP/1.1 unless it says close).
        bool keepAlive = true;
        // The client waits for a 100 (Continue) before it sends the body.
        bool expectsContinue = false;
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

    // Whether `data`, read from the start of a request, holds its whole head or more than a head may
    // have, so that read() will answer Head or HeadTooLarge instead of keeping the bytes.
    static bool holdsHeadEnd(QByteArrayView data);

    // Takes bytes from `data` starting at `*offset` and stops after the first event, with `*offset`
    // just past the bytes that led to it.
    Event read(QByteArrayView data, qsizetype *offset);
    // Counts `count` body bytes without their content; only while bodyBytesAhead() covers them.
    void skipBody(qint64 count);

    const Head &head() const { return m_head; }
    // The largest body the current request may have; a chunked body is checked as it comes.
    void setBodyLimit(qint64 maxBytes) { m_bodyLimit = maxBytes; }
    // From the head on, the current request's body is collected for takeBody(), until dropBody().
    void keepBody();
    void dropBody();
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }
    // Body bytes that can be counted without looking at them (the rest of a Content-Length body).
    qint64 bodyBytesAhead() const { return m_state == State::FixedBody && !m_keepingBody ? m_remaining : 0; }
    // Every request begun has been followed to its end: the client owes no bytes.
    bool betweenRequests() const { return m_state == State::Head && m_buffer.isEmpty(); }

private:
    enum class State { Head, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailer };

    Event readHeadBytes(QByteArrayView data, qsizetype *offset);
    Event parseHead(QByteArrayView head);
    // Collects one line (without its end) into m_line; false when it has not ended yet.
    bool readLine(QByteArrayView data, qsizetype *offset, bool *tooLong);
    // NeedMore when the chunk size was taken and reading goes on.
    Event readChunkSize(QByteArray line);
    Event bodyDone();
    void takeBodyBytes(QByteArrayView data, qsizetype *offset);

    State m_state = State::Head;
    QByteArray m_buffer;    // the head so far, or the current chunk-size, chunk-end or trailer line
    QByteArray m_headBytes; // a head that came in pieces, once whole
    Head m_head;
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_bodyLimit = -1;
    bool m_reportedTooLarge = false;
    bool m_keepingBody = false;
    QByteArray m_body;
};

} // namespace hl::localbackend
