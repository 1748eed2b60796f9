#pragma once

#include "support/llm_fakes/recorded_request.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace hl::test {

// A real HTTP server on 127.0.0.1 (a free port) that records every request and hands it, with its
// connection, to one handler; the fakes build their protocols on it.
class FakeHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<void(const RecordedRequest &request, QTcpSocket *socket)>;

    explicit FakeHttpServer(Handler handler);

    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path = {}) const;
    QList<RecordedRequest> requests() const { return m_requests; }

    // A complete response with a Content-Length body.
    static void respond(QTcpSocket *socket, int status, const QByteArray &contentType,
                        const QByteArray &body);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
};

} // namespace hl::test
