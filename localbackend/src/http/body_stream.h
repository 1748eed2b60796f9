#pragma once

#include <QByteArray>
#include <QObject>

namespace hl::localbackend {

// A response body that a handler goes on writing after it answered: the gateway sends the status
// and headers at once and each write as one HTTP chunk as it comes, and ends the body on close().
// What is written before the gateway takes the stream waits in it.
class BodyStream : public QObject
{
    Q_OBJECT
public:
    void write(const QByteArray &data);
    void close();
    bool isClosed() const { return m_closed; }

    // For the gateway: what was written so far; from now on writes arrive through written().
    QByteArray attach();

Q_SIGNALS:
    void written(const QByteArray &data);
    void closed();

private:
    QByteArray m_waiting;
    bool m_attached = false;
    bool m_closed = false;
};

} // namespace hl::localbackend
