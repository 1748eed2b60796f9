#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <vector>

class QHttpServerResponder;

// A real HTTP server on 127.0.0.1 with the routes the client tests need:
//   /echo             any method; answers a JSON object of the method, body and two request headers
//   /status/<code>    answers "oops" with that status
//   /redirect         302 to /echo
//   /hang             never answers
//   /stream           chunked body; the first chunk at once, each next one on writeNextChunk()
// The stream is written straight to the socket, so the test decides when each chunk leaves.
class LoopbackServer
{
public:
    explicit LoopbackServer(QList<QByteArray> streamChunks = {});
    ~LoopbackServer();

    QUrl url(const QString &path) const;

    // Sends the next stream chunk, or the end of the body after the last one.
    void writeNextChunk();
    // True once the client has dropped the stream's connection.
    bool streamDisconnected() const { return m_streamDisconnected; }

private:
    void startStream(QHttpServerResponder &&responder);

    QHttpServer m_server;
    quint16 m_port = 0;
    QList<QByteArray> m_streamChunks;
    qsizetype m_nextChunk = 0;
    QPointer<QTcpSocket> m_streamSocket;
    bool m_streamDisconnected = false;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_heldResponders;
};
