/*
 * Answers embedding requests with vectors computed from the text alone, so equal texts get equal
 * vectors in every run. handle() first applies the configured failures (silence, wrong route,
 * wrong key, forced refusal), then reads the input texts and passes each through fakeEmbedding().
 * That sums one hashed direction per word and scales the sum to length 1.
 */
#include "support/llm_fakes/fake_embeddings_server.h"

#include "support/llm_fakes/sse_text.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

namespace hl::test {

namespace {

// splitmix64: a small, well-mixed generator, so a word's direction is the same on every machine.
quint64 nextRandom(quint64 &state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The first eight bytes of the word's SHA-256 seed the generator, read as little-endian so that
// the byte order of the machine does not matter. One generated number per component then decides
// between adding 1 and subtracting 1.
void addDirection(QList<double> &vector, const QString &word)
{
    const QByteArray digest = QCryptographicHash::hash(word.toUtf8(), QCryptographicHash::Sha256);
    quint64 state = qFromLittleEndian<quint64>(digest.constData());
    for (double &component : vector)
        component += (nextRandom(state) & 1) ? 1.0 : -1.0;
}

QByteArray errorBody(const QString &message, const QString &type, const QJsonValue &code)
{
    return compactJson(
        QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message},
                                                          {QStringLiteral("type"), type},
                                                          {QStringLiteral("param"), QJsonValue::Null},
                                                          {QStringLiteral("code"), code}}}});
}

QJsonArray numbers(const QList<double> &vector)
{
    QJsonArray array;
    for (const double component : vector)
        array.append(component);
    return array;
}

} // namespace

FakeEmbeddingsServer::FakeEmbeddingsServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { handle(request, socket); })
{
}

void FakeEmbeddingsServer::refuse(int status, const QString &message)
{
    m_refusalStatus = status;
    m_refusalMessage = message;
}

// Case is dropped and a repeated word counts each time. For "red car" every component of the sum
// is -2, 0 or 2 before scaling; "Car, red!" gives the same vector, since order and punctuation
// play no part.
QList<double> FakeEmbeddingsServer::fakeEmbedding(const QString &text)
{
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QList<double> vector(dimensions, 0.0);
    const QStringList words = text.toLower().split(nonWord, Qt::SkipEmptyParts);
    // Without this the vector would stay all zeros and the division by its length below would give
    // NaN. The \x01 prefix cannot occur inside a word, so the hashed string differs from that of
    // every real word.
    if (words.isEmpty())
        addDirection(vector, QStringLiteral("\x01") + text);
    for (const QString &word : words)
        addDirection(vector, word);
    double length = 0;
    for (const double component : vector)
        length += component * component;
    length = std::sqrt(length);
    for (double &component : vector)
        component /= length;
    return vector;
}

void FakeEmbeddingsServer::handle(const RecordedRequest &request, QTcpSocket *socket)
{
    // This comes before all other checks, so a request to a wrong path also uses up one count.
    // Nothing is written and the socket is left open; the client has to time out by itself. The
    // request still shows up in requests().
    if (m_unanswered > 0) {
        --m_unanswered;
        return;
    }
    const auto answer = [socket](int status, const QByteArray &body) {
        FakeHttpServer::respond(socket, status, "application/json", body);
    };
    if (request.method != "POST" || request.path != QLatin1String("/v1/embeddings"))
        return answer(404, errorBody(QStringLiteral("Unknown request URL: %1").arg(request.path),
                                     QStringLiteral("invalid_request_error"), QJsonValue::Null));
    if (!m_expectedKey.isNull() && request.header("Authorization") != "Bearer " + m_expectedKey.toUtf8())
        return answer(401,
                      errorBody(QStringLiteral("Incorrect API key provided."),
                                QStringLiteral("invalid_request_error"), QStringLiteral("invalid_api_key")));
    // A forced refusal comes after the route and key checks, so a wrong key still gets 401 while
    // refuse(500, ...) is in force.
    if (m_refusalStatus != 0)
        return answer(m_refusalStatus,
                      errorBody(m_refusalMessage, QStringLiteral("server_error"), QJsonValue::Null));

    const QJsonValue input = request.json().value(u"input");
    QStringList texts;
    if (input.isString())
        texts.append(input.toString());
    // toArray() on a string gives an empty array, so just one of the two forms adds texts. An item
    // that is not a string becomes an empty text and still gets a vector, which keeps the indexes
    // in line with the input.
    for (const QJsonValue &item : input.toArray())
        texts.append(item.toString());
    if (texts.isEmpty())
        return answer(400, errorBody(QStringLiteral("'input' is a required property"),
                                     QStringLiteral("invalid_request_error"), QJsonValue::Null));

    QJsonArray data;
    // Three texts are listed with indexes 2, 1, 0. The signed qsizetype lets the loop end when the
    // index drops to -1.
    for (qsizetype index = texts.size() - 1; index >= 0; --index)
        data.append(QJsonObject{{QStringLiteral("object"), QStringLiteral("embedding")},
                                {QStringLiteral("index"), index},
                                {QStringLiteral("embedding"), numbers(fakeEmbedding(texts[index]))}});
    answer(200, compactJson(QJsonObject{
                    {QStringLiteral("object"), QStringLiteral("list")},
                    {QStringLiteral("data"), data},
                    {QStringLiteral("model"), request.json().value(u"model")},
                    {QStringLiteral("usage"),
                     QJsonObject{{QStringLiteral("prompt_tokens"), 8}, {QStringLiteral("total_tokens"), 8}}},
                }));
}

} // namespace hl::test
