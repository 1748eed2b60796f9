/*
 * Takes a scripted chat request from arrival to answer, while subclasses supply the route, the key
 * lookup and the wire format through virtual hooks. handle() turns requests away in a fixed order
 * (unknown route, wrong key, malformed request, scripted refusal), then answers whole or through
 * startStream(). That one translates the script into steps for a StreamWriter and remembers the
 * writer, so that releaseHold() can reach it later.
 */
#include "support/llm_fakes/fake_chat_server.h"

#include <QTcpSocket>

namespace hl::test {

FakeChatServer::FakeChatServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { handle(request, socket); })
{
}

FakeChatServer::~FakeChatServer() = default;

std::optional<FakeChatServer::Refusal> FakeChatServer::invalidRequest(const RecordedRequest &) const
{
    return std::nullopt;
}

QByteArray FakeChatServer::streamOpening(const RecordedRequest &) const
{
    return {};
}

QByteArray FakeChatServer::streamClosing(const RecordedRequest &, const QString &) const
{
    return {};
}

void FakeChatServer::releaseHold()
{
    for (const QPointer<StreamWriter> &writer : std::as_const(m_writers)) {
        if (writer)
            writer->release();
    }
}

void FakeChatServer::refuse(QTcpSocket *socket, const Refusal &refusal) const
{
    FakeHttpServer::respond(socket, refusal.status, "application/json", errorBody(refusal));
}

void FakeChatServer::handle(const RecordedRequest &request, QTcpSocket *socket)
{
    const Call call = callOf(request);
    if (call == Call::Unknown)
        return refuse(socket, {404, QStringLiteral("Unknown request URL: %1").arg(request.path), {}});
    // A key that was never set is null and switches the check off; an empty but non-null key is
    // still compared.
    if (!m_expectedKey.isNull() && keyOf(request) != m_expectedKey)
        return refuse(socket, wrongKey(keyOf(request)));
    if (const std::optional<Refusal> refusal = invalidRequest(request))
        return refuse(socket, *refusal);
    // The queue is consumed only after the checks above, so a request with a wrong key leaves the
    // next queued script in place. A scripted refusal does use up its entry.
    const ChatScript script = m_queued.isEmpty() ? m_script : m_queued.takeFirst();
    if (script.refusalStatus() != 0)
        return refuse(socket, {script.refusalStatus(), script.refusalMessage(), script.refusalType()});
    if (call == Call::Stream)
        return startStream(request, socket, script);
    // A whole answer cannot fail halfway, so a scripted error replaces all of its text with a 500.
    if (const ChatScript::Item *error = script.firstError())
        return refuse(socket, {500, error->text, error->type});
    FakeHttpServer::respond(socket, 200, "application/json",
                            oneShotBody(request, script.joinedText(), script.finishReason()));
}

void FakeChatServer::startStream(const RecordedRequest &request, QTcpSocket *socket, const ChatScript &script)
{
    using Kind = ChatScript::Item::Kind;
    QList<StreamStep> steps{{StreamStep::Kind::Bytes, streamOpening(request)}};
    bool ended = false;
    for (const ChatScript::Item &item : script.items()) {
        if (item.kind == Kind::Pause) {
            steps.append({StreamStep::Kind::Pause, {}, item.milliseconds});
        } else if (item.kind == Kind::Hold) {
            steps.append({StreamStep::Kind::Hold});
        } else if (item.kind == Kind::CutOff) {
            steps.append({StreamStep::Kind::CutOff});
            ended = true;
        } else if (item.kind == Kind::Unterminated) {
            ended = true;
        } else {
            steps.append({StreamStep::Kind::Bytes, streamItem(request, item)});
            ended = item.kind == Kind::Error;
        }
        if (ended)
            break;
    }
    // The closing events mark a complete answer, so a script of "Hel" and then an error sends the
    // opening, "Hel" and the error, and nothing after it.
    if (!ended)
        steps.append({StreamStep::Kind::Bytes, streamClosing(request, script.finishReason())});

    auto *writer = new StreamWriter(socket, "text/event-stream", std::move(steps));
    m_writers.append(writer);
    // With m_context as receiver the connection ends with this object, and m_context is destroyed
    // before m_server. The guarded pointer covers a writer deleted before its socket disconnects.
    QObject::connect(socket, &QTcpSocket::disconnected, &m_context, [this, guard = QPointer(writer)] {
        if (guard && !guard->finished())
            m_clientDisconnected = true;
    });
    writer->start();
}

} // namespace hl::test
