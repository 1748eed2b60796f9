#include "failing_embeddings_server.h"

#include "support/llm_fakes/fake_embeddings_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

FailingEmbeddingsServer::FailingEmbeddingsServer(QSet<int> failingRequests)
    : m_server([this](const hl::test::RecordedRequest &request, QTcpSocket *socket) {
        if (m_failing.contains(int(m_server.requests().size()))) {
            hl::test::FakeHttpServer::respond(socket, 500, "application/json",
                                              R"({"error": {"message": "The server had an error"}})");
            return;
        }
        const QJsonValue input = request.json().value("input");
        const QStringList texts =
            input.isArray() ? input.toVariant().toStringList() : QStringList{input.toString()};
        QJsonArray data;
        for (qsizetype index = 0; index < texts.size(); ++index) {
            QJsonArray vector;
            for (const double component : hl::test::FakeEmbeddingsServer::fakeEmbedding(texts[index]))
                vector.append(component);
            data.append(QJsonObject{{"object", "embedding"}, {"index", index}, {"embedding", vector}});
        }
        const QJsonObject answer{{"object", "list"}, {"data", data}, {"model", "text-embedding-3-small"}};
        hl::test::FakeHttpServer::respond(socket, 200, "application/json",
                                          QJsonDocument(answer).toJson(QJsonDocument::Compact));
    })
    , m_failing(std::move(failingRequests))
{
}
