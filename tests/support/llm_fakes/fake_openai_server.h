#pragma once

#include "support/llm_fakes/fake_chat_server.h"

namespace hl::test {

// The OpenAI chat completions API on loopback, also standing in for xAI and OpenRouter:
//
//     FakeOpenAIServer server(QStringLiteral("/api/v1"));   // OpenRouter's base path
//     server.setExpectedKey(QStringLiteral("sk-test"));
//     server.setScript(ChatScript().text("Hel").text("lo"));
//     OpenAIChatModel model(QStringLiteral("sk-test"), {QStringLiteral("gpt-4.1"), 0.1}, server.baseUrl());
//
// POST <basePath>/chat/completions; the key as "Authorization: Bearer <key>"; "stream": true gets
// completion chunks as server-sent events closed by "data: [DONE]". Keep-alives are comment lines
// (": OPENROUTER PROCESSING"); an unknown event is a named event with an empty object; a stream error
// is a chunk {"error": {...}} whose choice finishes with "error". A wrong key gets 401
// "invalid_api_key" whose message repeats the key received, as the real one repeats part of it.
class FakeOpenAIServer : public FakeChatServer
{
public:
    explicit FakeOpenAIServer(QString basePath = QStringLiteral("/v1"));

    QUrl baseUrl() const override;

protected:
    Call callOf(const RecordedRequest &request) const override;
    QString keyOf(const RecordedRequest &request) const override;
    Refusal wrongKey(const QString &receivedKey) const override;
    QByteArray errorBody(const Refusal &refusal) const override;
    QByteArray oneShotBody(const RecordedRequest &request, const QString &text,
                           const QString &finishReason) const override;
    QByteArray streamItem(const RecordedRequest &request, const ChatScript::Item &item) const override;
    QByteArray streamOpening(const RecordedRequest &request) const override;
    QByteArray streamClosing(const RecordedRequest &request, const QString &finishReason) const override;

private:
    QString m_basePath;
};

} // namespace hl::test
