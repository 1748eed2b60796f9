/*
 * Answers embeddings requests with one fake vector per text, or with a 500. The handler passed to
 * m_server settles status and body when a request arrives, then sends them at once or, while
 * holding, queues them for release(). Prefixes added later therefore do not change an answer that
 * is already waiting.
 */
#include "failing_embeddings_server.h"

#include "support/llm_fakes/fake_embeddings_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

// The input field may be one string or a list of strings; both become a list so that later code
// handles one shape.
QStringList inputTexts(const hl::test::RecordedRequest &request)
{
    const QJsonValue input = request.json().value("input");
    return input.isArray() ? input.toVariant().toStringList() : QStringList{input.toString()};
}

QByteArray embeddingsAnswer(const QStringList &texts)
{
    QJsonArray data;
    for (qsizetype index = 0; index < texts.size(); ++index) {
        QJsonArray vector;
        for (const double component : hl::test::FakeEmbeddingsServer::fakeEmbedding(texts[index]))
            vector.append(component);
        data.append(QJsonObject{{"object", "embedding"}, {"index", index}, {"embedding", vector}});
    }
    const QJsonObject answer{{"object", "list"}, {"data", data}, {"model", "text-embedding-3-small"}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

bool anyStartsWith(const QStringList &texts, const QStringList &prefixes)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&prefixes](const QString &text) {
        return std::any_of(prefixes.cbegin(), prefixes.cend(),
                           [&text](const QString &prefix) { return text.startsWith(prefix); });
    });
}

} // namespace

FailingEmbeddingsServer::FailingEmbeddingsServer(QSet<int> failingRequests)
    : m_server([this](const hl::test::RecordedRequest &request, QTcpSocket *socket) {
        Waiting answer{socket, 200, {}};
        const QStringList texts = inputTexts(request);
        // The number of recorded requests serves as the current request's number, so the set {2}
        // refuses the second one.
        if (m_failing.contains(int(m_server.requests().size())) || anyStartsWith(texts, m_failingPrefixes)) {
            answer.status = 500;
            answer.body = R"({"error": {"message": "The server had an error"}})";
        } else {
            answer.body = embeddingsAnswer(texts);
        }
        if (!m_holding) {
            hl::test::FakeHttpServer::respond(socket, answer.status, "application/json", answer.body);
            return;
        }
        m_waiting.append(answer);
        m_mostWaiting = qMax(m_mostWaiting, int(m_waiting.size()));
    })
    , m_failing(std::move(failingRequests))
{
}

void FailingEmbeddingsServer::release()
{
    m_holding = false;
    // Empties the member before replying, so the loop works on its own list. The peak in
    // m_mostWaiting is left as it was.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &answer : waiting) {
        // The QPointer turns null once its socket is destroyed, for instance after a client gave
        // up waiting; that answer is dropped.
        if (answer.socket)
            hl::test::FakeHttpServer::respond(answer.socket, answer.status, "application/json", answer.body);
    }
}
