#pragma once

#include "support/llm_fakes/fake_http_server.h"
#include "support/llm_fakes/recorded_request.h"

#include <QList>
#include <QString>
#include <QUrl>

class QTcpSocket;

namespace hl::test {

// The OpenAI embeddings API on loopback, answering every text with fakeEmbedding(text):
//
//     FakeEmbeddingsServer server;
//     providers.read(llm::llmEndpointsProvider)->setBaseUrl(llm::LlmService::OpenAI, server.baseUrl());
//
// POST /v1/embeddings with "Authorization: Bearer <key>" and {"model", "input"}, the input a text or a
// list of texts; the answer lists the vectors with their input indexes, in reverse order so that a
// client that ignores the indexes shows it.
class FakeEmbeddingsServer
{
public:
    static constexpr qsizetype dimensions = 1536;

    FakeEmbeddingsServer();

    QUrl baseUrl() const { return m_server.url(QStringLiteral("/v1")); }

    // Requests carrying another key get 401 with the API's error body.
    void setExpectedKey(const QString &key) { m_expectedKey = key; }
    // Every request gets this status and an error body with this message; 0 answers normally again.
    void refuse(int status, const QString &message);
    // The next `count` requests get no answer at all, as from a server that took them and went silent.
    void leaveUnanswered(int count) { m_unanswered = count; }

    QList<RecordedRequest> requests() const { return m_server.requests(); }

    // A unit vector made from the text's words: every word adds its own fixed pseudo-random direction,
    // so texts sharing words point alike (their dot product is their cosine similarity) and texts with
    // no word in common are nearly orthogonal. A text without words gets a direction of its own.
    static QList<double> fakeEmbedding(const QString &text);

private:
    void handle(const RecordedRequest &request, QTcpSocket *socket);

    FakeHttpServer m_server;
    QString m_expectedKey;
    int m_refusalStatus = 0;
    QString m_refusalMessage;
    int m_unanswered = 0;
};

} // namespace hl::test
