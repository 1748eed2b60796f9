#pragma once

#include "base/state/provider.h"
#include "llm/providers/llm_endpoints.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace hl {

class HttpClient;

// Turns texts into embedding vectors with OpenAI's "text-embedding-3-small". The endpoint is the
// OpenAI base URL of the LLM settings, so tests and other deployments can point it elsewhere.
//
// Every request must be answered within the time limit; one that is not, or that loses its
// connection, is sent once more before the call fails. An answer with an error status is not retried.
class EmbeddingService
{
public:
    static const QString provider;
    static const QString model;
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(60);
    // Texts per request: 64 chunks of 1,000 characters stay well inside the API's token limit per
    // request, even for Korean text.
    static constexpr qsizetype defaultBatchSize = 64;

    // Asks the OpenAI address of `endpoints` at each request.
    explicit EmbeddingService(std::shared_ptr<const llm::LlmEndpoints> endpoints,
                              std::chrono::milliseconds timeLimit = defaultTimeLimit,
                              qsizetype batchSize = defaultBatchSize);
    ~EmbeddingService();

    // The text is sent alone, as a string input. Every failure prints a line and throws AppException
    // "Embedding generation failed: " followed by the cause.
    QCoro::Task<QList<double>> generateEmbedding(QString apiKey, QString text) const;

    // One vector per text, in the order of the texts, from one request; the texts are sent as a list,
    // at most batchSize() of them. Fails as generateEmbedding() does.
    QCoro::Task<QList<QList<double>>> generateEmbeddings(QString apiKey, QStringList texts) const;

    qsizetype batchSize() const { return m_batchSize; }

private:
    std::shared_ptr<const llm::LlmEndpoints> m_endpoints;
    std::shared_ptr<HttpClient> m_http;
    std::chrono::milliseconds m_timeLimit;
    qsizetype m_batchSize;
};

// The one EmbeddingService of the container.
extern const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider;

} // namespace hl
