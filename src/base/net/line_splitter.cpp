#include "base/net/line_splitter.h"

#include "base/net/stream_format_error.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace hl {

LineSplitter::LineSplitter(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes)
{
}

void LineSplitter::push(QByteArrayView chunk)
{
    compact();
    m_buffer.append(chunk);
}

std::optional<QByteArrayView> LineSplitter::next()
{
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    if (m_skipLf && m_pos < size) {
        if (data[m_pos] == '\n')
            ++m_pos;
        m_skipLf = false;
    }
    if (m_pos >= size)
        return std::nullopt;

    if (m_nextLf < m_pos) {
        const qsizetype from = std::max(m_pos, m_lfSearchedTo);
        const void *lf = std::memchr(data + from, '\n', size_t(size - from));
        m_nextLf = lf ? static_cast<const char *>(lf) - data : -1;
        m_lfSearchedTo = lf ? m_nextLf : size;
    }
    const qsizetype limit = m_nextLf >= 0 ? m_nextLf : size;
    const qsizetype crFrom = std::max(m_pos, m_crSearchedTo);
    const void *cr = std::memchr(data + crFrom, '\r', size_t(std::max<qsizetype>(limit - crFrom, 0)));

    qsizetype end = 0;
    qsizetype afterEnd = 0;
    if (cr) {
        end = static_cast<const char *>(cr) - data;
        afterEnd = end + 1;
        if (afterEnd < size && data[afterEnd] == '\n')
            ++afterEnd;
        else if (afterEnd == size)
            m_skipLf = true;
    } else if (m_nextLf >= 0) {
        end = m_nextLf;
        afterEnd = end + 1;
    } else {
        m_crSearchedTo = size;
        if (size - m_pos > m_maxLineBytes) {
            reset();
            throw StreamFormatError(
                QStringLiteral("A line of the stream is longer than %1 bytes").arg(m_maxLineBytes));
        }
        return std::nullopt;
    }
    const QByteArrayView line(data + m_pos, end - m_pos);
    m_pos = afterEnd;
    m_crSearchedTo = 0;
    if (line.size() > m_maxLineBytes) {
        reset();
        throw StreamFormatError(
            QStringLiteral("A line of the stream is longer than %1 bytes").arg(m_maxLineBytes));
    }
    return line;
}

QByteArray LineSplitter::takeRest()
{
    QByteArray rest = m_buffer.mid(m_pos);
    reset();
    return rest;
}

void LineSplitter::compact()
{
    if (m_pos == 0)
        return;
    m_buffer.remove(0, m_pos);
    m_nextLf = m_nextLf >= m_pos ? m_nextLf - m_pos : -1;
    m_lfSearchedTo = std::max<qsizetype>(m_lfSearchedTo - m_pos, 0);
    m_crSearchedTo = std::max<qsizetype>(m_crSearchedTo - m_pos, 0);
    m_pos = 0;
}

void LineSplitter::reset()
{
    m_buffer.clear();
    m_pos = 0;
    m_nextLf = -1;
    m_lfSearchedTo = 0;
    m_crSearchedTo = 0;
    m_skipLf = false;
}

} // namespace hl
