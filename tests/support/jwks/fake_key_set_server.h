#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QJsonObject>
#include <QList>
#include <QUrl>

namespace hl::test {

// A project's auth service as far as its published signing keys go, on loopback: it answers
// /auth/v1/.well-known/jwks.json with the keys set last, and counts how often it was asked.
class FakeKeySetServer
{
public:
    FakeKeySetServer();

    // The project's address; its keys are under /auth/v1/.well-known/jwks.json.
    QUrl projectUrl() const;
    QUrl keySetUrl() const;

    void setKeys(const QList<QJsonObject> &jwks);
    // Every fetch answers 500 while failing.
    void setFailing(bool failing) { m_failing = failing; }
    int fetches() const;

private:
    FakeHttpServer m_server;
    QList<QJsonObject> m_keys;
    bool m_failing = false;
};

} // namespace hl::test
