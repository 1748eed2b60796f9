/*
 * Serves a settable list of public keys as a JWK set from a local HTTP server. The handler reads
 * the keys and the failing flag at request time, so a test can rotate keys or break the service
 * between two fetches.
 */
#include "support/jwks/fake_key_set_server.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hl::test {

namespace {

const QString keySetPath = QStringLiteral("/auth/v1/.well-known/jwks.json");

} // namespace

FakeKeySetServer::FakeKeySetServer()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) {
        // Checked before the failing flag, so a wrong path gets 404 even while the service is
        // down.
        if (request.path != keySetPath) {
            FakeHttpServer::respond(socket, 404, "application/json", R"({"message":"no such path"})");
            return;
        }
        if (m_failing) {
            FakeHttpServer::respond(socket, 500, "application/json", R"({"message":"down"})");
            return;
        }
        QJsonArray keys;
        for (const QJsonObject &key : std::as_const(m_keys))
            keys.append(key);
        FakeHttpServer::respond(socket, 200, "application/json",
                                QJsonDocument(QJsonObject{{QStringLiteral("keys"), keys}}).toJson());
    })
{
}

QUrl FakeKeySetServer::projectUrl() const
{
    return m_server.url();
}

QUrl FakeKeySetServer::keySetUrl() const
{
    return m_server.url(keySetPath);
}

void FakeKeySetServer::setKeys(const QList<QJsonObject> &jwks)
{
    m_keys = jwks;
}

int FakeKeySetServer::fetches() const
{
    int count = 0;
    // Fetches answered with 500 count too.
    for (const RecordedRequest &request : m_server.requests()) {
        if (request.path == keySetPath)
            ++count;
    }
    return count;
}

} // namespace hl::test
