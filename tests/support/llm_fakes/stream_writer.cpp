#include "support/llm_fakes/stream_writer.h"

#include <QTcpSocket>
#include <QTimer>

namespace hl::test {

StreamWriter::StreamWriter(QTcpSocket *socket, QByteArray contentType, QList<StreamStep> steps)
    : QObject(socket), m_socket(socket), m_contentType(std::move(contentType)), m_steps(std::move(steps))
{
}

void StreamWriter::start()
{
    m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType +
                    "\r\nTransfer-Encoding: chunked\r\nCache-Control: no-cache\r\n\r\n");
    advance();
}

void StreamWriter::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    advance();
}

void StreamWriter::advance()
{
    while (m_next < m_steps.size()) {
        const StreamStep &step = m_steps[m_next++];
        switch (step.kind) {
        case StreamStep::Kind::Bytes:
            if (!step.bytes.isEmpty())
                m_socket->write(QByteArray::number(step.bytes.size(), 16) + "\r\n" + step.bytes + "\r\n");
            break;
        case StreamStep::Kind::Pause:
            QTimer::singleShot(step.milliseconds, this, &StreamWriter::advance);
            return;
        case StreamStep::Kind::Hold:
            m_holding = true;
            return;
        case StreamStep::Kind::CutOff:
            m_finished = true;
            // Closed in the middle of the chunked body, after what was written: a reset instead could make
            // the client's system drop the bytes unread, and the network layer then sends the request again.
            m_socket->disconnectFromHost();
            return;
        }
    }
    if (!m_finished) {
        m_finished = true;
        m_socket->write("0\r\n\r\n");
    }
}

} // namespace hl::test

#include "moc_stream_writer.cpp"
