#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

// The embeddings API on loopback that answers like FakeEmbeddingsServer but refuses chosen requests
// (counted from 1) with 500, to fail one batch of chunks or one search query in the middle of a run.
// Requests that are out at the same time may arrive in any order: such a batch is refused by its
// text instead. The server can also hold its answers back, to see how many requests a client sends
// before one is answered.
class FailingEmbeddingsServer
{
public:
    explicit FailingEmbeddingsServer(QSet<int> failingRequests);

    QUrl baseUrl() const { return m_server.url(QStringLiteral("/v1")); }
    qsizetype requestCount() const { return m_server.requests().size(); }

    // Every request with a text that starts with `prefix` is refused too.
    void refuseTextsStartingWith(const QString &prefix) { m_failingPrefixes << prefix; }
    // Requests from now on wait unanswered until release().
    void holdAnswers() { m_holding = true; }
    // Answers every waiting request and answers later ones at once again.
    void release();
    // The most requests that were waiting for an answer at one time.
    int mostWaiting() const { return m_mostWaiting; }

private:
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        int status = 200;
        QByteArray body;
    };

    hl::test::FakeHttpServer m_server;
    QSet<int> m_failing;
    QStringList m_failingPrefixes;
    bool m_holding = false;
    QList<Waiting> m_waiting;
    int m_mostWaiting = 0;
};
