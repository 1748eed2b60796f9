#pragma once

#include "support/llm_fakes/stream_step.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpSocket;

namespace hl::test {

// Writes one chunked HTTP response to a socket step by step, pausing and holding as scripted. Owned
// by the socket, so it goes when the connection goes.
class StreamWriter : public QObject
{
    Q_OBJECT
public:
    StreamWriter(QTcpSocket *socket, QByteArray contentType, QList<StreamStep> steps);

    void start();
    // Continues after a Hold step; does nothing elsewhere.
    void release();
    // True once the last step is written or the connection was cut on purpose.
    bool finished() const { return m_finished; }

private:
    void advance();

    QTcpSocket *m_socket;
    QByteArray m_contentType;
    QList<StreamStep> m_steps;
    qsizetype m_next = 0;
    bool m_holding = false;
    bool m_finished = false;
};

} // namespace hl::test
