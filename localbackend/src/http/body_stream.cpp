/*
 * Buffers body data until a reader attaches, then passes each write on as a signal.
 */
#include "http/body_stream.h"

#include <utility>

namespace hl::localbackend {

void BodyStream::write(const QByteArray &data)
{
    if (m_closed || data.isEmpty())
        return;
    if (!m_attached) {
        m_waiting += data;
        return;
    }
    Q_EMIT written(data);
}

void BodyStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Closing before attach() emits nothing, so whoever attaches must also check isClosed().
    if (m_attached)
        Q_EMIT closed();
}

QByteArray BodyStream::attach()
{
    m_attached = true;
    return std::exchange(m_waiting, QByteArray());
}

} // namespace hl::localbackend

#include "moc_body_stream.cpp"
