/*
 * Cuts pushed chunks into lines while copying as little as possible. push() sets the view, next()
 * takes lines off its front, and an unterminated tail moves into m_carry, where a later chunk
 * completes it. A returned line points either into the caller's chunk or into m_carry, which is
 * why the carry is emptied only on the following call. takeRest() closes the stream and resets the
 * state.
 */
#include "base/net/line_splitter.h"

#include "base/net/stream_format_error.h"

#include <QString>

#include <cstring>

namespace hl {

namespace {

[[noreturn]] void throwTooLong(qsizetype maxLineBytes)
{
    throw StreamFormatError(QStringLiteral("A line of the stream is longer than %1 bytes").arg(maxLineBytes));
}

} // namespace

LineSplitter::LineSplitter(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes)
{
}

void LineSplitter::push(QByteArrayView chunk)
{
    m_chunk = chunk;
    m_nextLfKnown = false;
}

qsizetype LineSplitter::terminatorIndex()
{
    const char *begin = m_chunk.data();
    const char *end = begin + m_chunk.size();
    // A cached LF serves until the view has moved past it; a cached null holds for the rest of the
    // chunk.
    if (!m_nextLfKnown || (m_nextLf && m_nextLf < begin)) {
        m_nextLf = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
        m_nextLfKnown = true;
    }
    const char *limit = m_nextLf ? m_nextLf : end;
    // Searching only up to the LF keeps the earlier ending: "a\nb\r" gives 1, the LF, and the CR
    // waits for its own turn.
    const char *cr = static_cast<const char *>(std::memchr(begin, '\r', size_t(limit - begin)));
    if (cr)
        return cr - begin;
    return m_nextLf ? m_nextLf - begin : -1;
}

std::optional<QByteArrayView> LineSplitter::next()
{
    if (m_carryHandedOut) {
        m_carry.truncate(0); // keeps the capacity for the next unfinished line
        m_carryHandedOut = false;
    }
    // The last chunk ended in CR, so a leading LF belongs to that ending and would otherwise
    // produce an extra empty line. An empty chunk leaves the question open.
    if (m_skipLf && !m_chunk.isEmpty()) {
        if (m_chunk.front() == '\n')
            m_chunk = m_chunk.sliced(1);
        m_skipLf = false;
    }
    if (m_chunk.isEmpty())
        return std::nullopt;

    const qsizetype end = terminatorIndex();
    if (end < 0) {
        // Checked before appending, so the carry never outgrows the limit: with a limit of 10, 8
        // bytes held and 3 new ones throw.
        if (m_carry.size() + m_chunk.size() > m_maxLineBytes) {
            clear();
            throwTooLong(m_maxLineBytes);
        }
        m_carry.append(m_chunk);
        m_chunk = {};
        return std::nullopt;
    }
    qsizetype after = end + 1;
    if (m_chunk[end] == '\r') {
        if (after < m_chunk.size() && m_chunk[after] == '\n')
            ++after;
        else if (after == m_chunk.size())
            m_skipLf = true;
    }
    QByteArrayView line = m_chunk.first(end);
    m_chunk = m_chunk.sliced(after);
    if (!m_carry.isEmpty()) {
        m_carry.append(line);
        line = m_carry;
        m_carryHandedOut = true;
    }
    if (line.size() > m_maxLineBytes) {
        clear();
        throwTooLong(m_maxLineBytes);
    }
    return line;
}

QByteArray LineSplitter::takeRest()
{
    // A carry already handed out was a complete line, not part of the rest.
    if (m_carryHandedOut)
        m_carry.truncate(0);
    QByteArray rest = m_carry;
    rest.append(m_chunk);
    clear();
    return rest;
}

void LineSplitter::clear()
{
    m_carry.clear();
    m_carryHandedOut = false;
    m_chunk = {};
    m_nextLf = nullptr;
    m_nextLfKnown = false;
    m_skipLf = false;
}

} // namespace hl
