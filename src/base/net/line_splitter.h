#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace hl {

// Cuts a byte stream that arrives in chunks of any size into lines ending in CRLF, LF or CR; a CR
// at the end of one chunk and an LF at the start of the next end one line. Lines are handed out
// without their ending, as views valid until the next push().
class LineSplitter
{
public:
    explicit LineSplitter(qsizetype maxLineBytes);

    void push(QByteArrayView chunk);

    // The next complete line, or none until more bytes arrive. Throws StreamFormatError, and drops
    // what it holds, when the line under way grows past the limit, so a stream that never ends a
    // line cannot exhaust memory.
    std::optional<QByteArrayView> next();

    // At the end of the stream: the bytes after the last line ending (empty when there are none).
    QByteArray takeRest();

private:
    void compact();
    void reset();

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_maxLineBytes;
    // Where the next LF is, or -1 when none exists before m_lfSearchedTo: long runs without an LF
    // (CR-only streams, a long line arriving in small chunks) are then scanned once, not per line.
    qsizetype m_nextLf = -1;
    qsizetype m_lfSearchedTo = 0;
    qsizetype m_crSearchedTo = 0;
    bool m_skipLf = false;
};

} // namespace hl
