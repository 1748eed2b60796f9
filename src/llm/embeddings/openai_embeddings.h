#pragma once

#include "llm/embeddings/embeddings.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/provider_client.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace hl::llm {

// The OpenAI embeddings API: POST {base}/embeddings ("/v1/embeddings" on the default base) with the key
// as a bearer token and {"model", "input"}; no dimensions or other options are sent, so the model's
// full vectors come back. A refusal is an LlmException with the status and body of the answer.
class OpenAIEmbeddings : public Embeddings
{
public:
    static constexpr qsizetype batchSize = 512; // texts per request in embedDocuments()

    explicit OpenAIEmbeddings(QString apiKey, QString model = QStringLiteral("text-embedding-3-small"),
                              QUrl baseUrl = LlmEndpoints::baseUrl(LlmService::OpenAI));

    // Batches are sent one after the other.
    QCoro::Task<QList<Embedding>> embedDocuments(QStringList texts) override;
    // The text is sent alone, as a string input.
    QCoro::Task<Embedding> embedQuery(QString text) override;

    QString model() const { return m_model; }

private:
    HttpRequest request(const QJsonValue &input) const;

    ProviderClient m_client;
    QString m_model;
    QUrl m_baseUrl;
};

} // namespace hl::llm
