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

#include <exception>
#include <optional>

namespace hl {

namespace {

AppException statusFailure(int status, const QByteArray &body)
{
    return AppException(
        QStringLiteral("Failed to generate embedding: %1 %2").arg(status).arg(QString::fromUtf8(body)));
}

QList<double> vectorOf(const QJsonValue &numbers)
{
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

// The vectors of one answer in input order: the API gives each its input's index.
QList<QList<double>> vectorsOf(const QByteArray &body, qsizetype expected)
{
    const QJsonArray data = QJsonDocument::fromJson(body)[u"data"].toArray();
    if (data.size() != expected)
        throw AppException(QStringLiteral("The embeddings answer holds %1 embeddings for %2 texts.")
                               .arg(data.size())
                               .arg(expected));
    QList<QList<double>> vectors(expected);
    QList<bool> filled(expected, false);
    for (const QJsonValue &item : data) {
        const qsizetype index = item[u"index"].toInteger(-1);
        if (index < 0 || index >= expected || filled[index])
            throw AppException(QStringLiteral("The embeddings answer numbers its embeddings wrongly."));
        vectors[index] = vectorOf(item[u"embedding"]);
        filled[index] = true;
    }
    return vectors;
}

HttpRequest embeddingsRequest(const QString &apiKey, const QJsonValue &input, std::chrono::milliseconds limit)
{
    HttpRequest request;
    request.method = "POST";
    request.url =
        llm::endpointUrl(llm::LlmEndpoints::baseUrl(llm::LlmService::OpenAI), QStringLiteral("/embeddings"));
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", QByteArray("Bearer ").append(apiKey.toUtf8())}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("model"), EmbeddingService::model},
                                             {QStringLiteral("input"), input}})
                       .toJson(QJsonDocument::Compact);
    request.timeout = limit;
    // The key must not follow a redirect to another host.
    request.followRedirects = false;
    return request;
}

// The answer's body; a request that got no answer in time, or lost its connection, goes once more.
QCoro::Task<QByteArray> sendWithOneRetry(std::shared_ptr<HttpClient> http, HttpRequest request)
{
    for (int attempt = 1;; ++attempt) {
        std::optional<HttpError> unanswered;
        try {
            const HttpResponse response = co_await http->send(request);
            if (response.status != 200)
                throw statusFailure(response.status, response.body);
            co_return response.body;
        } catch (const HttpError &error) {
            if (error.kind() == HttpError::Kind::Status)
                throw statusFailure(error.status(), error.body());
            if (attempt == 2)
                throw;
            unanswered = error;
        }
        printLine(QStringLiteral("Embedding request unanswered, sending it once more: ") +
                  unanswered->message());
    }
}

QCoro::Task<QList<QList<double>>> _generateOpenAIEmbedding(std::shared_ptr<HttpClient> http,
                                                           HttpRequest request, qsizetype texts)
{
    try {
        co_return vectorsOf(co_await sendWithOneRetry(http, std::move(request)), texts);
    } catch (...) {
        const QString cause = errorText(std::current_exception());
        printLine(QStringLiteral("Error in _generateOpenAIEmbedding: ") + cause);
        throw AppException(QStringLiteral("Embedding generation failed: ") + cause);
    }
}

QCoro::Task<QList<double>> firstOf(QCoro::Task<QList<QList<double>>> vectors)
{
    co_return (co_await std::move(vectors)).first();
}

} // namespace

const QString EmbeddingService::provider = QStringLiteral("openai");
const QString EmbeddingService::model = QStringLiteral("text-embedding-3-small");

EmbeddingService::EmbeddingService(std::chrono::milliseconds timeLimit, qsizetype batchSize)
    : m_http(std::make_shared<HttpClient>()), m_timeLimit(timeLimit), m_batchSize(batchSize)
{
}

EmbeddingService::~EmbeddingService() = default;

QCoro::Task<QList<double>> EmbeddingService::generateEmbedding(QString apiKey, QString text) const
{
    return firstOf(_generateOpenAIEmbedding(m_http, embeddingsRequest(apiKey, text, m_timeLimit), 1));
}

QCoro::Task<QList<QList<double>>> EmbeddingService::generateEmbeddings(QString apiKey,
                                                                       QStringList texts) const
{
    if (texts.size() > m_batchSize)
        throw AppException(QStringLiteral("Too many texts for one embeddings request."));
    const qsizetype count = texts.size();
    return _generateOpenAIEmbedding(
        m_http, embeddingsRequest(apiKey, QJsonArray::fromStringList(texts), m_timeLimit), count);
}

const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider{[](Ref &) {
    return std::make_shared<EmbeddingService>();
}};

} // namespace hl
