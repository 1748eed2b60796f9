#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QSet>
#include <QUrl>

// The embeddings API on loopback that answers like FakeEmbeddingsServer but refuses chosen requests
// (counted from 1) with 500, to fail one batch of chunks or one search query in the middle of a run.
class FailingEmbeddingsServer
{
public:
    explicit FailingEmbeddingsServer(QSet<int> failingRequests);

    QUrl baseUrl() const { return m_server.url(QStringLiteral("/v1")); }
    qsizetype requestCount() const { return m_server.requests().size(); }

private:
    hl::test::FakeHttpServer m_server;
    QSet<int> m_failing;
};
