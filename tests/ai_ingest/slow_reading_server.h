#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that takes request bodies slowly, as over a slow link: it reads at
// most `bytesPerTick` every `tick`, with a receive buffer too small to hide the pace. The client's
// send buffer still holds up to a few MiB it has written and the server not yet read, so the
// upload's last progress comes that long before the server has it all. Once a request's body is in,
// it answers 200 with `answerBody`, or, when silent, never answers at all.
class SlowReadingServer : public QObject
{
    Q_OBJECT
public:
    SlowReadingServer(qint64 bytesPerTick, std::chrono::milliseconds tick, QByteArray answerBody,
                      bool silent = false);

    QUrl baseUrl() const;
    // Body bytes received over every request so far.
    qint64 bodyBytesReceived() const { return m_bodyBytes; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    qint64 m_bytesPerTick;
    std::chrono::milliseconds m_tick;
    QByteArray m_answerBody;
    bool m_silent;
    qint64 m_bodyBytes = 0;
};
