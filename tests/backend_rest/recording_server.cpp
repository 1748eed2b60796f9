/*
 * Accepts loopback connections, cuts complete HTTP requests out of the bytes as they arrive,
 * stores them and writes back the next queued response. All connections share one response queue
 * and one request list, so answers are handed out in the order requests are completed, whichever
 * socket they came on. The bytes of an unfinished request wait in a property of their socket until
 * more arrive. Signals drive the accepting and reading, so the thread needs a running event loop.
 */
#include "recording_server.h"

#include <QTcpSocket>

namespace {

const char *reasonPhrase(int status)
{
    return status < 300 ? "OK" : "Error";
}

} // namespace

QByteArray RecordingServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RecordingServer::RecordingServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, so port() and baseUrl() mean something only after
    // this call.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
}

quint16 RecordingServer::port() const
{
    return m_server.serverPort();
}

QByteArray RecordingServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void RecordingServer::enqueue(const Response &response)
{
    m_queue.append(response);
}

void RecordingServer::enqueueJson(int status, const QByteArray &json,
                                  const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Response response{status, headers, json};
    response.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    enqueue(response);
}

void RecordingServer::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        // Splitting at '\n' leaves a '\r' on the lines, which the trimmed() calls below remove.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({key, value});
            if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The body is not all here yet: the buffer is kept uncut, and the next readyRead parses
        // the head again. With the head ending at 40 and a length of 10, 54 bytes are needed.
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);

        // A silent server still records the request but leaves the queue untouched.
        if (m_silent)
            continue;
        const Response response = m_queue.isEmpty()
                                      ? Response{200, {{"Content-Type", "application/json"}}, "[]"}
                                      : m_queue.takeFirst();
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto &[key, value] : response.headers)
            out += key + ": " + value + "\r\n";
        // A HEAD answer must carry no body, or the client would take those bytes for the start of
        // the next response.
        const bool head = request.method == "HEAD";
        out += "Content-Length: " + QByteArray::number(head ? 0 : response.body.size()) + "\r\n\r\n";
        if (!head)
            out += response.body;
        socket->write(out);
    }
    socket->setProperty("buffer", buffer);
}

#include "moc_recording_server.cpp"
