/*
 * Answers each request from the script in force when it arrives: a 404 for the wrong method or
 * path, then a refusal if one is set, else a stream run by its own writer.
 */
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QTcpSocket>

namespace hl::test {

FakeWebChatServer::FakeWebChatServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { handle(request, socket); })
{
}

QUrl FakeWebChatServer::baseUrl() const
{
    return m_server.url();
}

void FakeWebChatServer::releaseHold()
{
    // Writers may already be gone, which their guarded pointers show as null.
    for (const QPointer<StreamWriter> &writer : m_writers)
        if (writer)
            writer->release();
}

void FakeWebChatServer::handle(const RecordedRequest &request, QTcpSocket *socket)
{
    if (request.method != "POST" || request.path != u"/chat") {
        FakeHttpServer::respond(socket, 404, "text/plain", "not found");
        return;
    }
    if (m_script.refusalStatus() != 0) {
        FakeHttpServer::respond(socket, m_script.refusalStatus(), "text/plain; charset=utf-8",
                                m_script.refusalBody());
        return;
    }
    auto *writer = new StreamWriter(socket, "text/event-stream; charset=utf-8", m_script.steps());
    m_writers.append(writer);
    // Connected before the writer starts, so an early drop is noticed too. The context object is
    // destroyed before the server member, which ends this connection before teardown closes
    // sockets.
    QObject::connect(socket, &QTcpSocket::disconnected, &m_context, [this, writer = QPointer(writer)] {
        if (writer && !writer->finished())
            m_clientDisconnected = true;
    });
    writer->start();
}

} // namespace hl::test
