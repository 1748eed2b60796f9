#pragma once

#include "support/llm_fakes/fake_chat_server.h"

namespace hl::test {

// The Gemini API on loopback:
//
//     FakeGeminiServer server;
//     server.setScript(ChatScript().text("Hel").text("lo"));
//     GeminiChatModel model(QStringLiteral("key"), {QStringLiteral("gemini-2.5-flash"), 0.1},
//     server.baseUrl());
//
// POST /v1beta/models/<model>:generateContent, and :streamGenerateContent?alt=sse for server-sent
// events of answer objects separated by CRLF pairs, the last one carrying finishReason "STOP" and no
// text. The key is taken from "x-goog-api-key" or, as the real API also allows, the query's "key".
// Keep-alives are comment lines; an unknown event is an answer object without candidates (usage
// only); a stream error is {"error": {"code", "message", "status"}}. A wrong key gets 400
// "API key not valid. Please pass a valid API key." with status INVALID_ARGUMENT.
class FakeGeminiServer : public FakeChatServer
{
public:
    FakeGeminiServer();

    QUrl baseUrl() const override;

    // The model id of a recorded request, from its path.
    static QString modelOf(const RecordedRequest &request);

protected:
    Call callOf(const RecordedRequest &request) const override;
    QString keyOf(const RecordedRequest &request) const override;
    Refusal wrongKey(const QString &receivedKey) const override;
    QByteArray errorBody(const Refusal &refusal) const override;
    QByteArray oneShotBody(const RecordedRequest &request, const QString &text,
                           const QString &finishReason) const override;
    QByteArray streamItem(const RecordedRequest &request, const ChatScript::Item &item) const override;
    QByteArray streamClosing(const RecordedRequest &request, const QString &finishReason) const override;
};

} // namespace hl::test
