/*
 * Turns texts into vectors by posting them to an embeddings endpoint and checking each answer
 * strictly before using it. The public methods build the complete requests first, then hand them
 * with a copy of the client to free coroutines, which post them and pass each answer to
 * vectorsOf(). Since those coroutines own all they use, a running call does not depend on the
 * object that started it.
 */
#include "llm/embeddings/openai_embeddings.h"

#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::llm {

namespace {

Embedding vectorOf(const ProviderClient &client, const QJsonValue &item)
{
    const QJsonValue numbers = item[u"embedding"];
    if (!numbers.isArray())
        throw client.malformed(QStringLiteral("an embedding that is not a list of numbers"));
    Embedding vector;
    vector.reserve(numbers.toArray().size());
    for (const QJsonValue &number : numbers.toArray()) {
        if (!number.isDouble())
            throw client.malformed(QStringLiteral("an embedding that is not a list of numbers"));
        vector.append(number.toDouble());
    }
    return vector;
}

// The vectors of one answer in input order: the API gives each its input's index.
QList<Embedding> vectorsOf(const ProviderClient &client, const QJsonObject &answer, qsizetype expected)
{
    const QJsonArray data = answer.value(u"data").toArray();
    // A missing or non-array "data" reads as an empty array and fails here too, as the callers
    // expect at least one vector.
    if (data.size() != expected)
        throw client.malformed(QStringLiteral("%1 embeddings for %2 texts").arg(data.size()).arg(expected));
    QList<Embedding> vectors(expected);
    QList<bool> filled(expected, false);
    for (const QJsonValue &item : data) {
        // A missing or non-integer index becomes -1, which the range check below rejects.
        const qsizetype index = item[u"index"].toInteger(-1);
        // With the count already equal, refusing out-of-range and repeated indexes means every
        // slot gets filled. For three texts, indexes 2, 0, 1 are put in order, while 0, 0, 1 fails
        // at the second 0.
        if (index < 0 || index >= expected || filled[index])
            throw client.malformed(QStringLiteral("embeddings with wrong indexes"));
        vectors[index] = vectorOf(client, item);
        filled[index] = true;
    }
    return vectors;
}

// Parameters are taken by value because a coroutine's reference parameters could dangle once it
// suspends. `sizes` runs parallel to `requests`.
QCoro::Task<QList<Embedding>> embedBatches(ProviderClient client, QList<HttpRequest> requests,
                                           QList<qsizetype> sizes)
{
    QList<Embedding> vectors;
    // Appending in request order keeps the vectors aligned with the texts. If one batch throws,
    // the vectors gathered so far are lost with it.
    for (qsizetype i = 0; i < requests.size(); ++i)
        vectors += vectorsOf(client, co_await postForJson(client, requests[i]), sizes[i]);
    co_return vectors;
}

QCoro::Task<Embedding> embedOne(ProviderClient client, HttpRequest request)
{
    // first() has an element here, since vectorsOf() throws unless exactly one vector came.
    co_return vectorsOf(client, co_await postForJson(client, std::move(request)), 1).first();
}

} // namespace

OpenAIEmbeddings::OpenAIEmbeddings(QString apiKey, QString model, QUrl baseUrl)
    : m_client{QStringLiteral("OpenAI"), std::move(apiKey)}
    , m_model(std::move(model))
    , m_baseUrl(std::move(baseUrl))
{
}

HttpRequest OpenAIEmbeddings::request(const QJsonValue &input) const
{
    return m_client.jsonPost(
        endpointUrl(m_baseUrl, QStringLiteral("/embeddings")),
        QJsonObject{{QStringLiteral("model"), m_model}, {QStringLiteral("input"), input}},
        {{"Authorization", QByteArray("Bearer ").append(m_client.apiKey.toUtf8())}});
}

QCoro::Task<QList<Embedding>> OpenAIEmbeddings::embedDocuments(QStringList texts)
{
    QList<HttpRequest> requests;
    QList<qsizetype> sizes;
    // 1030 texts give starts 0, 512 and 1024, so batches of 512, 512 and 6. An empty list builds
    // no request and yields an empty result.
    for (qsizetype start = 0; start < texts.size(); start += batchSize) {
        const QStringList batch = texts.mid(start, batchSize);
        requests.append(request(QJsonArray::fromStringList(batch)));
        sizes.append(batch.size());
    }
    return embedBatches(m_client, std::move(requests), std::move(sizes));
}

QCoro::Task<Embedding> OpenAIEmbeddings::embedQuery(QString text)
{
    return embedOne(m_client, request(text));
}

} // namespace hl::llm
