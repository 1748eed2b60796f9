#pragma once

// One HTTP/1.1 connection to the local backend's gateway, written and read by hand, for checks of
// what goes over the wire.
#include "support/backend/local_backend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <optional>

namespace hl::test {

struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray head; // status line and headers

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class RawConnection
{
public:
    static constexpr int waitMs = 60000;

    RawConnection()
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(LocalBackend::instance().url().port()));
    }

    bool connected() { return m_socket.waitForConnected(waitMs); }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(waitMs)) {
        }
    }

    // An answer that has come in whole already; none yet otherwise.
    std::optional<Answer> takeAnswer()
    {
        m_received += m_socket.readAll();
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        const QByteArray head = m_received.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (m_received.size() < headEnd + 4 + length)
            return std::nullopt;
        Answer answer{head.mid(9, 3).toInt(), m_received.mid(headEnd + 4, length), head};
        m_received.remove(0, headEnd + 4 + length);
        return answer;
    }

    // Waits for the next answer; none when the connection ends first.
    std::optional<Answer> nextAnswer()
    {
        for (;;) {
            if (std::optional<Answer> answer = takeAnswer())
                return answer;
            if (!m_socket.waitForReadyRead(waitMs))
                return takeAnswer();
        }
    }

    // Waits until the gateway has closed the connection.
    bool closedByServer()
    {
        while (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.waitForReadyRead(waitMs))
            m_received += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

} // namespace hl::test
