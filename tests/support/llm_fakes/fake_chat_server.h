#pragma once

#include "support/llm_fakes/chat_script.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/llm_fakes/recorded_request.h"
#include "support/llm_fakes/stream_writer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

namespace hl::test {

// What the provider fakes share: the scripted answer, the key check, request recording, holds and the
// detection of a client that hung up. Each fake adds its provider's routes and formats.
class FakeChatServer
{
public:
    virtual ~FakeChatServer();
    FakeChatServer(const FakeChatServer &) = delete;
    FakeChatServer &operator=(const FakeChatServer &) = delete;

    // The base URL to give the adapter.
    virtual QUrl baseUrl() const = 0;

    // Used for every following request until replaced. The default script answers nothing.
    void setScript(ChatScript script) { m_script = std::move(script); }
    // Answers one later request, in queue order, ahead of the setScript() one: for a client that
    // makes several calls, each of which needs its own reply.
    void queueScript(ChatScript script) { m_queued.append(std::move(script)); }
    // Requests carrying another key are refused the way the provider refuses a wrong key.
    void setExpectedKey(const QString &key) { m_expectedKey = key; }

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    RecordedRequest lastRequest() const { return m_server.requests().value(m_server.requests().size() - 1); }

    // Lets every held stream go on.
    void releaseHold();
    // True once a client dropped a streamed answer's connection before the fake had finished it.
    bool clientDisconnected() const { return m_clientDisconnected; }

protected:
    enum class Call { Unknown, OneShot, Stream };
    struct Refusal
    {
        int status;
        QString message;
        QString type;
    };

    FakeChatServer();

    QUrl url(const QString &path) const { return m_server.url(path); }

    virtual Call callOf(const RecordedRequest &request) const = 0;
    virtual QString keyOf(const RecordedRequest &request) const = 0;
    virtual Refusal wrongKey(const QString &receivedKey) const = 0;
    virtual QByteArray errorBody(const Refusal &refusal) const = 0;
    // A refusal for a request the provider would reject as malformed; none by default.
    virtual std::optional<Refusal> invalidRequest(const RecordedRequest &request) const;
    // `finishReason` is the script's; empty for the provider's own reason of a whole answer.
    virtual QByteArray oneShotBody(const RecordedRequest &request, const QString &text,
                                   const QString &finishReason) const = 0;
    // The bytes of one script item (text, keep-alive, broken JSON, unknown event or error).
    virtual QByteArray streamItem(const RecordedRequest &request, const ChatScript::Item &item) const = 0;
    virtual QByteArray streamOpening(const RecordedRequest &request) const;
    virtual QByteArray streamClosing(const RecordedRequest &request, const QString &finishReason) const;

private:
    void handle(const RecordedRequest &request, QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const Refusal &refusal) const;
    void startStream(const RecordedRequest &request, QTcpSocket *socket, const ChatScript &script);

    FakeHttpServer m_server;
    ChatScript m_script;
    QList<ChatScript> m_queued;
    QString m_expectedKey;
    QObject m_context;
    QList<QPointer<StreamWriter>> m_writers;
    bool m_clientDisconnected = false;
};

} // namespace hl::test
