/*
 * Requests embedding vectors over HTTP and hands the answer's bytes to EmbeddingsAnswerReader.
 * Both public methods build the whole request up front, then pass it to one shared coroutine that
 * sends it, retries once if no answer came, and checks that there is one vector per text. Failures
 * inside that coroutine, whether from the network, the status or the reader, are printed and
 * rethrown as one AppException.
 */
#include "features/ai/services/embedding_service.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "features/ai/services/embeddings_answer_reader.h"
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

// The caller chooses the JSON shape of `input`: a plain string for one text, an array for a batch.
HttpRequest embeddingsRequest(const llm::LlmEndpoints &endpoints, const QString &apiKey,
                              const QJsonValue &input, std::chrono::milliseconds limit)
{
    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(endpoints.baseUrl(llm::LlmService::OpenAI), QStringLiteral("/embeddings"));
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
    // Has no end condition because the second attempt either returns or throws.
    for (int attempt = 1;; ++attempt) {
        std::optional<HttpError> unanswered;
        try {
            // Passed without a move, so the request is still whole for a second attempt.
            const HttpResponse response = co_await http->send(request);
            if (response.status != 200)
                throw statusFailure(response.status, response.body);
            co_return response.body;
        } catch (const HttpError &error) {
            // An answer that arrives as an HttpError with a status gets the same text as one
            // returned with a status, and is not retried either.
            if (error.kind() == HttpError::Kind::Status)
                throw statusFailure(error.status(), error.body());
            if (attempt == 2)
                throw;
            unanswered = error;
        }
        printWarning(QStringLiteral("Embedding request unanswered, sending it once more: ") +
                     unanswered->message());
    }
}

// `texts` is the number of vectors the answer must hold; the reader throws on any other count, and
// that failure is wrapped here like a network one.
QCoro::Task<QList<QList<double>>> _generateOpenAIEmbedding(std::shared_ptr<HttpClient> http,
                                                           HttpRequest request, qsizetype texts)
{
    try {
        const QByteArray body = co_await sendWithOneRetry(http, std::move(request));
        co_return EmbeddingsAnswerReader::read(body, texts);
    } catch (...) {
        const QString cause = errorText(std::current_exception());
        printWarning(QStringLiteral("Error in _generateOpenAIEmbedding: ") + cause);
        throw AppException(QStringLiteral("Embedding generation failed: ") + cause);
    }
}

// Takes the task by value so that it lives in this coroutine's frame while awaited. first() needs
// a non-empty list, which the expected count of 1 guarantees.
QCoro::Task<QList<double>> firstOf(QCoro::Task<QList<QList<double>>> vectors)
{
    co_return (co_await std::move(vectors)).first();
}

} // namespace

const QString EmbeddingService::provider = QStringLiteral("openai");
const QString EmbeddingService::model = QStringLiteral("text-embedding-3-small");

EmbeddingService::EmbeddingService(std::shared_ptr<const llm::LlmEndpoints> endpoints,
                                   std::chrono::milliseconds timeLimit, qsizetype batchSize)
    : m_endpoints(std::move(endpoints))
    , m_http(std::make_shared<HttpClient>())
    , m_timeLimit(timeLimit)
    , m_batchSize(batchSize)
{
}

EmbeddingService::~EmbeddingService() = default;

QCoro::Task<QList<double>> EmbeddingService::generateEmbedding(QString apiKey, QString text) const
{
    // The coroutine gets its own share of the HTTP client and a finished request, so it does not
    // use this object once started. The base URL is read now, at the call.
    return firstOf(
        _generateOpenAIEmbedding(m_http, embeddingsRequest(*m_endpoints, apiKey, text, m_timeLimit), 1));
}

QCoro::Task<QList<QList<double>>> EmbeddingService::generateEmbeddings(QString apiKey,
                                                                       QStringList texts) const
{
    // This method is no coroutine, so the exception leaves the call itself and not the awaited
    // task. With the default batch size 64 texts pass and 65 are refused; callers must split
    // longer lists.
    if (texts.size() > m_batchSize)
        throw AppException(QStringLiteral("Too many texts for one embeddings request."));
    const qsizetype count = texts.size();
    return _generateOpenAIEmbedding(
        m_http, embeddingsRequest(*m_endpoints, apiKey, QJsonArray::fromStringList(texts), m_timeLimit),
        count);
}

const Provider<std::shared_ptr<EmbeddingService>> embeddingServiceProvider{[](Ref &ref) {
    return std::make_shared<EmbeddingService>(ref.watch(llm::llmEndpointsProvider));
}};

} // namespace hl
