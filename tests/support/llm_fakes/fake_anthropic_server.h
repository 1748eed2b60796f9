#pragma once

#include "support/llm_fakes/fake_chat_server.h"

namespace hl::test {

// The Anthropic messages API on loopback:
//
//     FakeAnthropicServer server;
//     server.setScript(ChatScript().text("Hel").text("lo"));
//     AnthropicChatModel model(QStringLiteral("key"), {QStringLiteral("claude-3-5-haiku-latest"), 0.1},
//                              server.baseUrl());
//
// POST /v1/messages with "x-api-key" and "anthropic-version" (a missing version or max_tokens gets 400,
// as the real API answers); "stream": true gets message_start, content_block_start, a ping, one
// content_block_delta per piece, content_block_stop, message_delta and message_stop. Keep-alives are
// ping events; an unknown event is a named event type the API does not have yet; a stream error is
// an "error" event ({"type": "error", "error": {"type", "message"}}). A wrong key gets 401
// "authentication_error".
class FakeAnthropicServer : public FakeChatServer
{
public:
    FakeAnthropicServer();

    QUrl baseUrl() const override;

protected:
    Call callOf(const RecordedRequest &request) const override;
    QString keyOf(const RecordedRequest &request) const override;
    Refusal wrongKey(const QString &receivedKey) const override;
    QByteArray errorBody(const Refusal &refusal) const override;
    std::optional<Refusal> invalidRequest(const RecordedRequest &request) const override;
    QByteArray oneShotBody(const RecordedRequest &request, const QString &text,
                           const QString &finishReason) const override;
    QByteArray streamItem(const RecordedRequest &request, const ChatScript::Item &item) const override;
    QByteArray streamOpening(const RecordedRequest &request) const override;
    QByteArray streamClosing(const RecordedRequest &request, const QString &finishReason) const override;
};

} // namespace hl::test
