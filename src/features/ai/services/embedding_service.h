#pragma once

#include "base/state/provider.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class HttpClient;

// Turns a text into its embedding vector with OpenAI's "text-embedding-3-small". The endpoint is the
// OpenAI base URL of the LLM settings, so tests and other deployments can point it elsewhere.
class EmbeddingService
{
public:
    static const QString provider;
    static const QString model;

    EmbeddingService();
    ~EmbeddingService();

    // One request per call, no time limit. Every failure prints a line and throws AppException
    // "Embedding generation failed: " followed by the cause.
    QCoro::Task<QList<double>> generateEmbedding(QString apiKey, QString text) const;

private:
    std::shared_ptr<HttpClient> m_http;
};

// The one EmbeddingService of the container.
extern const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider;

} // namespace hl
