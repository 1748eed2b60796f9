#include "features/ai/services/embedding_service.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "llm/providers/endpoint_url.h"
#include "llm/providers/llm_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <exception>

namespace hl {

namespace {

AppException statusFailure(int status, const QByteArray &body)
{
    return AppException(
        QStringLiteral("Failed to generate embedding: %1 %2").arg(status).arg(QString::fromUtf8(body)));
}

QList<double> vectorOf(const QByteArray &body)
{
    const QJsonValue numbers = QJsonDocument::fromJson(body)[u"data"][0][u"embedding"];
    if (!numbers.isArray())
        throw AppException(QStringLiteral("The embeddings answer holds no embedding."));
    QList<double> vector;
    vector.reserve(numbers.toArray().size());
    for (const QJsonValue &number : numbers.toArray()) {
        if (!number.isDouble())
            throw AppException(QStringLiteral("The embeddings answer holds a value that is no number."));
        vector.append(number.toDouble());
    }
    return vector;
}

QCoro::Task<QList<double>> _generateOpenAIEmbedding(std::shared_ptr<HttpClient> http, QString apiKey,
                                                    QString text)
{
    HttpRequest request;
    request.method = "POST";
    request.url =
        llm::endpointUrl(llm::LlmEndpoints::baseUrl(llm::LlmService::OpenAI), QStringLiteral("/embeddings"));
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", QByteArray("Bearer ").append(apiKey.toUtf8())}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("model"), EmbeddingService::model},
                                             {QStringLiteral("input"), text}})
                       .toJson(QJsonDocument::Compact);
    // No limit of our own: the request is waited for as long as it takes.
    request.timeout = std::chrono::hours(24);
    // The key must not follow a redirect to another host.
    request.followRedirects = false;
    try {
        HttpResponse response;
        try {
            response = co_await http->send(std::move(request));
        } catch (const HttpError &error) {
            if (error.kind() == HttpError::Kind::Status)
                throw statusFailure(error.status(), error.body());
            throw;
        }
        if (response.status != 200)
            throw statusFailure(response.status, response.body);
        co_return vectorOf(response.body);
    } catch (...) {
        const QString cause = errorText(std::current_exception());
        printLine(QStringLiteral("Error in _generateOpenAIEmbedding: ") + cause);
        throw AppException(QStringLiteral("Embedding generation failed: ") + cause);
    }
}

} // namespace

const QString EmbeddingService::provider = QStringLiteral("openai");
const QString EmbeddingService::model = QStringLiteral("text-embedding-3-small");

EmbeddingService::EmbeddingService() : m_http(std::make_shared<HttpClient>())
{
}

EmbeddingService::~EmbeddingService() = default;

QCoro::Task<QList<double>> EmbeddingService::generateEmbedding(QString apiKey, QString text) const
{
    return _generateOpenAIEmbedding(m_http, std::move(apiKey), std::move(text));
}

const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider{[](Ref &) {
    return std::make_shared<EmbeddingService>();
}};

} // namespace hl
