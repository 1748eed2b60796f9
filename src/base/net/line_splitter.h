#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace hl {

// Cuts a byte stream that arrives in chunks of any size into lines ending in CRLF, LF or CR; a CR
// at the end of one chunk and an LF at the start of the next end one line. Lines are read straight
// from the chunk; only a line left unfinished at a chunk's end is copied, to be completed by the next.
class LineSplitter
{
public:
    explicit LineSplitter(qsizetype maxLineBytes);

    // Call once next() has returned none: the chunk must stay valid until then.
    void push(QByteArrayView chunk);

    // The next complete line without its ending, valid until the next call; none until more bytes
    // arrive. Throws StreamFormatError, and drops what it holds, when a line grows past the limit,
    // so a stream that never ends a line cannot exhaust memory.
    std::optional<QByteArrayView> next();

    // At the end of the stream: the bytes after the last line ending (empty when there are none).
    QByteArray takeRest();

    // Forgets everything held, as after a broken stream.
    void clear();

private:
    qsizetype terminatorIndex();

    qsizetype m_maxLineBytes;
    QByteArray m_carry;
    bool m_carryHandedOut = false;
    QByteArrayView m_chunk;
    // The next LF in the current chunk, or null for none: found once per chunk, not once per line,
    // so CR-only streams are not scanned to the end for every line.
    const char *m_nextLf = nullptr;
    bool m_nextLfKnown = false;
    bool m_skipLf = false;
};

} // namespace hl
